/*
 * Turns the results of loads and saves into message text and shows that text in boxes on the full
 * screen. load_messages and save_messages only build lists of strings; show_load_outcome and
 * show_save_outcome hand them one by one to show_error. load_directory_shown passes show_load_step
 * and show_load_outcome into the load as hooks, then shows the outcome that the load returns. The
 * critical error flag is shared state, and asking for it through critical_error_said also uses it
 * up.
 */
#include "dialogs/store_messages.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/messages.h"
#include "platform/base/critical.h"
#include "screen/video_setup.h"
#include "store/edit_view.h"
#include "store/name_sort.h"
#include "store/notes_follow.h"
#include "store/sort_criteria.h"

namespace tvx {

std::string listing_failure(int cause) {
    return with_cause(msg::InvalidPath, std::strerror(cause));
}

std::string unreadable_notes(int cause) {
    return with_cause(msg::NotesSaveError,
                      std::string(NotesFileName) + ": " + std::strerror(cause));
}

// Tests and clears in one step: a second call gives false until the flag is raised again, so ask
// once per failure and keep the answer.
bool critical_error_said() {
    if (CriticalErrorFlag != 'Y') return false;
    CriticalErrorFlag = 'N';
    return true;
}

std::vector<std::string> load_messages(const LoadOutcome &outcome) {
    switch (outcome.result) {
    case LoadResult::Loaded: return {};
    case LoadResult::NotesUnreadable: return {unreadable_notes(outcome.cause)};
    case LoadResult::NotesInUse: return {msg::NotesInUse};
    case LoadResult::NoMemoryForNames: return {msg::FilenamesAlloc};
    case LoadResult::ListingFailed:
        // Asked for this result alone, so the other results leave a raised flag as it is.
        if (critical_error_said()) return {};
        return {listing_failure(outcome.cause)};
    case LoadResult::NoFiles: return {msg::NoFiles};
    case LoadResult::NoMemoryForNotes: return {msg::MatchAlloc};
    }
    return {};
}

std::vector<std::string> save_messages(const SaveOutcome &outcome, bool with_cause) {
    std::vector<std::string> said;
    if (!outcome.kept_as.empty()) {
        char text[80];
        // snprintf cuts the text to 79 characters and a terminator, however long the name in
        // kept_as is.
        std::snprintf(text, sizeof text, msg::DamagedNotesKept, outcome.kept_as.c_str());
        said.emplace_back(text);
    }
    switch (outcome.result) {
    case SaveResult::Saved: break;
    case SaveResult::Failed:
        // The parameter with_cause hides the function of the same name, hence the tvx:: in front
        // of the call. A cause of 0 gives the plain message even when causes are wanted, as there
        // is no errno to describe.
        said.emplace_back(with_cause && outcome.cause
                              ? tvx::with_cause(msg::NotesSaveError, std::strerror(outcome.cause))
                              : std::string(msg::NotesSaveError));
        break;
    case SaveResult::Refused:
        said.emplace_back(tvx::with_cause(msg::NotesSaveError, outcome.reason));
        break;
    case SaveResult::NoMemory: said.emplace_back(msg::NoMemory); break;
    case SaveResult::KeptApart: said.emplace_back(msg::NotesKeptApart); break;
    // Left to the caller: the question (Clash), the termination save (BeingWritten).
    case SaveResult::BeingWritten:
    case SaveResult::Clash: break;
    }
    // Added whatever the result was, so even Saved can return a message.
    if (!outcome.state_problem.empty()) said.push_back(outcome.state_problem);
    return said;
}

std::vector<std::string> config_messages(ConfigResult result) {
    if (result == ConfigResult::NoMemory) return {msg::ConfigAlloc};
    return {};
}

void show_load_step(LoadStep step) {
    switch (step) {
    case LoadStep::Scanning: status_box(" Loading  ", StatusOpen); break;
    case LoadStep::Sorting: status_box(" Sorting  ", StatusUpdate); break;
    case LoadStep::Matching: status_box(" Matching ", StatusUpdate); break;
    case LoadStep::Matched: status_box("", StatusClose); break;
    }
}

void show_load_outcome(const LoadOutcome &outcome) {
    if (outcome.loaded()) {
        if (outcome.followed > 0) show_error(followed_message(outcome.followed).c_str());
        if (outcome.cut > 0) show_error(cut_message(outcome.cut, Files.NoteSize).c_str());
        if (!outcome.state_problem.empty()) show_error(outcome.state_problem.c_str());
        return;
    }
    // For the two results named here the status box is left alone; any other result that is not
    // loaded closes it before its message comes up.
    const bool failed =
        outcome.result != LoadResult::NotesInUse && outcome.result != LoadResult::NotesUnreadable;
    if (failed) status_box("", StatusClose);
    for (const std::string &text : load_messages(outcome))
        show_error(text.c_str());
    if (outcome.result == LoadResult::NoFiles) beep(200);
    if (outcome.lists_nothing()) set_cursor_position(HomeCursorColumn, HomeCursorRow);
}

LoadOutcome load_directory_shown(DirectoryLoad how) {
    // how is a copy, so the hooks set here do not show up in the caller's own object.
    how.progress = show_load_step;
    how.notice = show_load_outcome;
    LoadOutcome outcome = load_directory(how);
    show_load_outcome(outcome);
    return outcome;
}

void show_save_outcome(const SaveOutcome &outcome) {
    for (const std::string &text : save_messages(outcome, false))
        show_error(text.c_str());
}

void resort_in_status_box(int order) {
    status_box(" Sorting  ", StatusOpen);
    choose_sort_order(order);
    status_box("", StatusClose);
}

} // namespace tvx
