#include "store/directory_load.h"

#include "store/comment_attribute.h"
#include "store/file_table.h"
#include "store/notes_follow.h"
#include "store/notes_recovery.h"

namespace tvx {

LoadOutcome outcome_of(NotesOpen opened) {
    switch (opened) {
    case NotesOpen::Unreadable: return {LoadResult::NotesUnreadable, notes_unreadable_cause()};
    case NotesOpen::InUse: return {LoadResult::NotesInUse};
    case NotesOpen::Opened: break;
    }
    return {};
}

LoadOutcome outcome_of(TableLoad loaded) {
    switch (loaded) {
    case TableLoad::NoMemory: return {LoadResult::NoMemoryForNames};
    case TableLoad::ListingFailed: return {LoadResult::ListingFailed, Files.ListingError};
    case TableLoad::NoFiles: return {LoadResult::NoFiles};
    case TableLoad::Loaded: break;
    }
    return {};
}

// The steps run in this order, and each keeps within n log n in the number of files: the
// database (lock, open, header: the NoteSize and SortOrder it was saved with); the scan (the
// directory listed into the FileTable and sorted); the match (match_stored_notes streams the
// database and gives each stored note to the file of its name); the comments (the files still
// without a note). The scan and the match are where the time goes on a large directory.
LoadOutcome load_directory(const DirectoryLoad &how) {
    notes_table_replaced(); // notes of the table kept apart stay only there
    if (how.open_database) {
        const NotesOpen opened = open_notes_db(how.lock);
        if (opened != NotesOpen::Opened) {
            // With Take another program's lock leaves the notes readable: the load goes on.
            const bool ends = opened == NotesOpen::Unreadable || how.lock == NotesLock::Wait;
            if (ends && how.needs_database) return outcome_of(opened);
            if (how.notice) how.notice(outcome_of(opened));
        }
    }
    if (TableLoad loaded = load_file_table(how.progress); loaded != TableLoad::Loaded)
        return outcome_of(loaded);
    if (match_notes(how.progress) == MatchResult::NoMemory) return {LoadResult::NoMemoryForNotes};
    LoadOutcome outcome;
    outcome.followed = followed_at_last_load();
    outcome.cut = cut_at_last_load();
    outcome.state_problem = follow_state_problem();
    if (how.comments) pick_up_comments();
    return outcome;
}

} // namespace tvx
