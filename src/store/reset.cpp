/*
 * Puts the store's shared state back to its starting values, by assignment or through the modules'
 * own resets.
 */
#include "store/reset.h"

#include "store/config_file.h"
#include "store/directory_state.h"
#include "store/edit_view.h"
#include "store/file_table.h"
#include "store/notes_db.h"
#include "store/notes_follow.h"
#include "store/notes_merge.h"
#include "store/notes_recovery.h"

namespace tvx {

void reset_store() {
    release_file_table();
    // Released first, as this overwrites whatever Files still holds.
    Files = FileTableState{};
    release_config();
    notes_db_reset();
    notes_follow_reset();
    notes_merge_reset();
    notes_recovery_reset();
    Directory = DirectoryState{};
    EditView = EditViewState{};
}

} // namespace tvx
