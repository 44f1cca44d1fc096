#include "store/directory_load.h"

#include "store/comment_attribute.h"
#include "store/file_table.h"

namespace tvx {

// The steps run in this order, and each keeps within n log n in the number of files: the
// database (lock, open, header: the NoteSize and SortOrder it was saved with); the scan (the
// directory listed into the FileTable and sorted); the match (match_stored_notes streams the
// database and gives each stored note to the file of its name); the comments (the files still
// without a note). The scan and the match are where the time goes on a large directory.
int load_directory(const DirectoryLoad &how) {
    if (how.open_database && open_notes_db(how.lock) != 0 && how.needs_database) return 1;
    if (load_file_table() != 0) return 1;
    if (match_notes() == 1) return 1;
    if (how.comments) pick_up_comments();
    return 0;
}

} // namespace tvx
