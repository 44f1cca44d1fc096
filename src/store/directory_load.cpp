#include "store/directory_load.h"

#include "store/comment_attribute.h"
#include "store/file_table.h"

namespace tvx {

int load_directory(const DirectoryLoad &how) {
    if (how.open_database && open_notes_db(how.lock) != 0 && how.needs_database) return 1;
    // The scan reads the directory and sorts the table in the configured order.
    if (load_file_table() != 0) return 1;
    // Each stored record's note goes to the file of its name (match_stored_notes).
    if (match_notes() == 1) return 1;
    if (how.comments) pick_up_comments();
    return 0;
}

} // namespace tvx
