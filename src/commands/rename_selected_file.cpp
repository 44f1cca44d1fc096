#include "commands/rename_selected_file.h"

#include <cstdint>

#include "commands/file_dialog.h"
#include "dialogs/messages.h"
#include "dialogs/store_messages.h"
#include "store/config_block.h"
#include "store/name_sort.h"
#include "utilities/rename_file.h"
#include "utilities/selected_file.h"

namespace tvx {

Reaction rename_selected_file_command() {
    Box box;
    std::uint8_t *record = open_file_dialog(box, msg::UnableRename);
    if (!record) return Reaction::Stay;
    NewFileName name;
    if (read_new_file_name(" Rename File ", "Old Name : ", "New Name : ", record, name) != 1)
        return Reaction::Stay;
    const RenameResult renamed = rename_record_file(record, name);
    switch (renamed) {
    case RenameResult::Refused: show_error(msg::InvalidFileName); return Reaction::Stay;
    case RenameResult::MovedAwayNoteWaits: show_error(msg::NoteWaits); break;
    case RenameResult::MovedAwayNoteLost: show_error(msg::NotesSaveError); break;
    case RenameResult::MovedAway:
    case RenameResult::Renamed: break;
    }
    // Sorted again, the list on its first record, wherever the file went; the row a file moved
    // away left behind is not where the cursor lands.
    resort_in_status_box(Config ? Config->SortOrder : SortFullName);
    if (renamed != RenameResult::Renamed) select_first_live_record();
    return Reaction::RedrawList | Reaction::ClosePulldown;
}

} // namespace tvx
