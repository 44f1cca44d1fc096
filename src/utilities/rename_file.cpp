#include "utilities/rename_file.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "app/shell.h"
#include "dialogs/config_block.h"
#include "dialogs/messages.h"
#include "platform/dos_copy.h"
#include "platform/dosfs.h"
#include "platform/file_identity.h"
#include "platform/key_codes.h"
#include "screen/video_setup.h"
#include "store/directory_state.h"
#include "store/file_table.h"
#include "store/name_sort.h"
#include "store/notes_follow.h"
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
    // A file renamed into another directory takes its note into that directory's database,
    // and leaves this list as a deleted one does.
    std::string target, directory, host_name;
    dos_resolve_typed(name.directory + name.dos_name, target);
    split_host_path(target, directory, host_name);
    if (!name.directory.empty() && !is_current_directory(directory)) {
        if (carry_note_to_directory(directory, host_name, record + NoteOffset) == 1)
            show_error(msg::NotesSaveError);
        std::memcpy(record, DeletedNameField, NameFieldSize);
        std::memset(record + NoteOffset, ' ', static_cast<std::size_t>(Files.NoteSize));
        Directory.ListChanged = -1;
        shell_close_pulldown();
        return;
    }
    std::memcpy(record, name.field, NameFieldSize);
    resort_file_table(Config ? Config->SortOrder : SortFullName);
    shell_close_pulldown();
}

} // namespace tvx
