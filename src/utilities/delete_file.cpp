#include "utilities/delete_file.h"

#include <cstdint>
#include <cstring>

#include "app/shell.h"
#include "dialogs/key_input.h"
#include "dialogs/messages.h"
#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "platform/key_codes.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"
#include "store/directory_state.h"
#include "store/file_table.h"
#include "utilities/dialog_box.h"
#include "utilities/selected_file.h"

namespace tvx {
namespace {

constexpr int ConfirmBeep = 700;

// Beeps, then reads keys (beeping again after each other one) until Y, N or Esc.
int read_confirmation() {
    for (;;) {
        beep(ConfirmBeep);
        int code = ascii_upper(static_cast<char>(read_key())) & 0xFF;
        if (code == 'Y' || code == 'N' || code == key::Esc) return code;
    }
}

} // namespace

void delete_selected_file() {
    Box box;
    std::uint8_t *record = open_file_dialog(box, msg::AlreadyDeleted);
    if (!record) return;
    const ConfigBlock &c = box_colours();
    put_text(29, 6, c.PrimaryWindowColor, " Delete File ");
    put_text(26, 8, c.ConstantColor, "OK to Delete File ?");
    put_textf(29, 9, c.TextColor.foreground, c.TextColor.background, "%-12s",
              name_field_text(record).c_str());
    put_text(23, 11, c.ConstantColor, "Y to Confirm , N to Cancel");
    if (read_confirmation() == 'Y') {
        if (dos_delete(record_dos_name(record)) == 0) {
            std::memcpy(record, DeletedNameField, NameFieldSize);
            Directory.ListChanged = -1;
        } else {
            show_error(msg::UnableDelete);
        }
    }
    shell_close_pulldown();
    close_dialog_box(box);
}

} // namespace tvx
