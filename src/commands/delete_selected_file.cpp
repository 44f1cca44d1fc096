/*
 * Asks for confirmation under the selected file's name and deletes it on Y. open_file_dialog turns
 * away an empty table or a deleted record before any text is drawn; read_confirmation then yields
 * Y, N or Esc, and delete_record_file does the work. The pull-down closes whatever the answer,
 * while the list is redrawn only after a deletion that succeeded.
 */
#include "commands/delete_selected_file.h"

#include <cstdint>

#include "commands/file_dialog.h"
#include "dialogs/dialog_box.h"
#include "dialogs/key_input.h"
#include "dialogs/messages.h"
#include "platform/base/ascii.h"
#include "platform/terminal/key_codes.h"
#include "screen/text_output.h"
#include "utilities/delete_file.h"
#include "utilities/selected_file.h"

namespace tvx {
namespace {

constexpr int ConfirmBeep = 700;

// Beeps, then reads keys (beeping again after each other one) until Y, N or Esc.
int read_confirmation() {
    for (;;) {
        beep(ConfirmBeep);
        // Small letters are accepted too. The mask undoes sign extension: where char is signed, a
        // value above 127 would otherwise come out negative.
        int code = ascii_upper(static_cast<char>(read_key())) & 0xFF;
        if (code == 'Y' || code == 'N' || code == key::Esc) return code;
    }
}

} // namespace

Reaction delete_selected_file_command() {
    Box box;
    std::uint8_t *record = open_file_dialog(box, msg::AlreadyDeleted);
    if (!record) return Reaction::Stay;
    const ConfigBlock &c = box_colours();
    put_text(29, 6, c.PrimaryWindowColor, " Delete File ");
    put_text(26, 8, c.ConstantColor, "OK to Delete File ?");
    put_textf(29, 9, c.TextColor.foreground, c.TextColor.background, "%-12s",
              name_field_text(record).c_str());
    put_text(23, 11, c.ConstantColor, "Y to Confirm , N to Cancel");
    Reaction reaction = Reaction::ClosePulldown;
    if (read_confirmation() == 'Y') {
        if (delete_record_file(record).result == DeleteResult::Deleted)
            reaction |= Reaction::RedrawList;
        else
            show_error(msg::UnableDelete);
    }
    close_dialog_box(box);
    return reaction;
}

} // namespace tvx
