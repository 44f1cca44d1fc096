#pragma once
// The one load of a directory, which every listing of one comes through (start-up, a change of
// directory, Alt-C, Delete All Notes, the script modes): the notes database opened, the files
// scanned into the FileTable in the sort order, the stored notes matched onto them by name, and
// the files' comments picked up.
#include "store/notes_db.h"

namespace tvx {

struct DirectoryLoad {
    NotesLock lock = NotesLock::Take;
    // False leaves the database as it is (Delete All Notes has just removed it).
    bool open_database = true;
    // True: a database that does not open (unreadable, or with NotesLock::Wait held by another
    // program) ends the load before the scan. Else the directory is listed read-only.
    bool needs_database = false;
    // Each file without a note takes its comment (user.xdg.comment) as its note.
    bool comments = false;
};

// Loads the current directory into the FileTable. 0 loaded; 1 a failure, already reported.
int load_directory(const DirectoryLoad &how = {});

} // namespace tvx
