#include "commands/change_path.h"

#include "commands/save.h"
#include "dialogs/messages.h"
#include "dialogs/path_prompt.h"
#include "dialogs/store_messages.h"
#include "screen/path_line.h"
#include "screen/video_setup.h"
#include "store/change_path.h"
#include "store/directory_load.h"
#include "store/directory_state.h"
#include "store/edit_view.h"
#include "store/file_table.h"
#include "store/path_text.h"

namespace tvx {

namespace {

// The typed path made the current directory, or why not in a box.
bool change_to(const char *input) {
    const PathChangeOutcome changed = change_directory(input);
    switch (changed.result) {
    case PathChange::Changed: show_new_path(); return true;
    case PathChange::Same: return false;
    case PathChange::Invalid:
        if (!critical_error_said()) show_error(msg::InvalidPath);
        return false;
    case PathChange::Unlisted: show_error(listing_failure(changed.cause).c_str()); return false;
    }
    return false;
}

// The prompt; true when the current directory now is the typed one (its path shown on the
// bottom line), else nothing changed.
bool enter_new_path() {
    Box box;
    if (!open_path_prompt(box)) return false;
    char input[PathFieldSize + 1];
    bool changed = false;
    if (edit_path_prompt(box, " Enter New Path Name ", box_colours().BorderColor,
                         path_to_field(Directory.CurrentPath, PathFieldSize), input) == 1)
        changed = change_to(input);
    cursor_off();
    box.close();
    return changed;
}

// The load's failure as the list shows it.
Reaction after_failed_load(const LoadOutcome &outcome) {
    return outcome.lists_nothing() ? Reaction::RedrawList : Reaction::Stay;
}

} // namespace

Reaction change_path_command() {
    Reaction reaction = Reaction::Stay;
    // The notes must be on disk before the table goes; a save that fails keeps the directory,
    // the table and its notes as they are (1011 has been shown). A directory that could not be
    // listed has none in the table, and is left without a save.
    if (Files.ListingError == 0 && !save_notes_asking(1, reaction)) return reaction;
    leave_directory();
    if (!enter_new_path()) {
        // The same directory again, as it was just saved.
        const LoadOutcome outcome = load_directory_shown();
        if (!outcome.loaded()) return reaction | after_failed_load(outcome);
        return reaction | Reaction::RedrawList;
    }
    reset_edit_view();
    set_cursor_position(HomeCursorColumn, HomeCursorRow);
    const LoadOutcome outcome = load_directory_shown();
    if (!outcome.loaded()) return reaction | after_failed_load(outcome);
    // A directory with an options file of its own brings its whole ConfigBlock, and the screen
    // is drawn again in its colours (without memory for it the block in force stays).
    ConfigResult read = ConfigResult::Done;
    if (take_directory_options(read)) {
        for (const std::string &text : config_messages(read))
            show_error(text.c_str());
        reaction |= Reaction::RedrawScreen;
    }
    return reaction | Reaction::RedrawList;
}

} // namespace tvx
