#include "utilities/rename_file.h"

#include <cstring>

#include "app/shell.h"
#include "dialogs/config_block.h"
#include "dialogs/messages.h"
#include "platform/dos_copy.h"
#include "platform/key_codes.h"
#include "screen/video_setup.h"
#include "store/file_table.h"
#include "store/name_sort.h"
#include "utilities/dialog_box.h"
#include "utilities/new_file_name.h"
#include "utilities/selected_file.h"

namespace tvx {

void rename_selected_file() {
    Box box;
    std::uint8_t *record = open_file_dialog(box, msg::UnableRename);
    if (!record) return;
    NewFileName name;
    if (read_new_file_name(" Rename File ", "Old Name : ", "New Name : ", record, name) != 1)
        return;
    if (!name.valid ||
        dos_rename_no_replace(record_dos_name(record), name.directory + name.dos_name) != 0) {
        show_error(msg::InvalidFileName);
        return;
    }
    std::memcpy(record, name.field, NameFieldSize);
    resort_file_table(Config ? Config->SortOrder : SortFullName);
    shell_close_pulldown();
}

} // namespace tvx
