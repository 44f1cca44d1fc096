#pragma once
// The one load of a directory, which every listing of one comes through (start-up, a change of
// directory, Alt-C, Delete All Notes, the script modes): the notes database opened, the files
// scanned into the FileTable in the sort order, the stored notes matched onto them by name, and
// the files' comments picked up.
#include <cstddef>
#include <string>

#include "store/file_table.h"
#include "store/notes_db.h"

namespace tvx {

enum class LoadResult {
    Loaded,
    NotesUnreadable,  // the database is there but cannot be read (cause: its errno)
    NotesInUse,       // another program holds the directory's lock
    NoMemoryForNames, // the table empty
    ListingFailed,    // the directory could not be listed (cause: its errno); the table empty
    NoFiles,          // the table empty
    NoMemoryForNotes, // for the matching: the stored notes are not all there
};

struct LoadOutcome {
    LoadResult result = LoadResult::Loaded;
    int cause = 0;
    std::size_t followed = 0;    // Loaded: notes that followed their files from elsewhere
    std::size_t cut = 0;         // of them, shown cut to the note size (kept whole as lost)
    std::string state_problem{}; // the state directory cannot be used (said once a run)
    bool loaded() const { return result == LoadResult::Loaded; }
    // A directory that could not be listed or has no files: the list is drawn again, empty.
    bool lists_nothing() const {
        return result == LoadResult::ListingFailed || result == LoadResult::NoFiles;
    }
};

struct DirectoryLoad {
    NotesLock lock = NotesLock::Take;
    // False leaves the database as it is (Delete All Notes has just removed it).
    bool open_database = true;
    // True: a database that does not open (unreadable, or with NotesLock::Wait held by another
    // program) ends the load before the scan, with NotesUnreadable or NotesInUse. Else the
    // directory is listed read-only, and notice hears that at once, before the scan.
    bool needs_database = false;
    // Each file without a note takes its comment (user.xdg.comment) as its note.
    bool comments = false;
    LoadProgress progress = nullptr;
    void (*notice)(const LoadOutcome &) = nullptr;
};

// Loads the current directory into the FileTable.
LoadOutcome load_directory(const DirectoryLoad &how = {});
// The outcome of a load that stopped at that step (for the callers that run the steps apart).
LoadOutcome outcome_of(NotesOpen opened);
LoadOutcome outcome_of(TableLoad loaded);

} // namespace tvx
