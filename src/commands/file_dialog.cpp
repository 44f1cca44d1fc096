/*
 * Gives the file utilities their common opening and their name prompt. A command first calls
 * open_file_dialog, which hands back the record only with the box open, and may then call
 * read_new_file_name to fill that box and parse what was typed. The box belongs to the caller, who
 * closes it.
 */
#include "commands/file_dialog.h"

#include <cstdint>

#include "dialogs/dialog_box.h"
#include "dialogs/edit_field.h"
#include "dialogs/messages.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"
#include "utilities/selected_file.h"

namespace tvx {
namespace {

constexpr int FieldLength = 12;
constexpr int FieldColumn = 35, FieldRow = 10; // 0-based cell of the field's first character

} // namespace

std::uint8_t *open_file_dialog(Box &box, const char *deleted_message) {
    std::uint8_t *record = selected_record();
    if (!record) return nullptr;
    if (is_deleted_record(record)) {
        show_error(deleted_message);
        cursor_off();
        return nullptr;
    }
    // open_dialog_box returns 0 when the box is open; any other result is told as a lack of
    // memory.
    if (open_dialog_box(box, DialogTop, DialogBottom, DialogLeft, DialogRight) != 0) {
        show_error(msg::NoMemory);
        return nullptr;
    }
    return record;
}

int read_new_file_name(const char *title, const char *from_label, const char *to_label,
                       const std::uint8_t *record, NewFileName &out) {
    const ConfigBlock &c = box_colours();
    put_text(30, 6, c.PrimaryWindowColor, title);
    put_text(23, 8, c.ConstantColor, from_label);
    put_textf(35, 8, c.TextColor.foreground, c.TextColor.background, "%-12s",
              name_field_text(record).c_str());
    put_text(23, FieldRow, c.ConstantColor, to_label);
    put_text(25, 12, c.ConstantColor, " Enter New File Name ");
    char typed[FieldLength + 1] = {};
    // The field's constants count cells from 0, while the cursor and edit_field count from 1.
    set_cursor_position(FieldColumn + 1, FieldRow + 1);
    cursor_on();
    int result = edit_field(typed, FieldLength, FieldColumn + 1, FieldRow + 1, 0);
    cursor_off();
    // For 0 and -1 out keeps what the caller put there, so the result must be checked before the
    // name is used.
    if (result == 1) out = parse_new_file_name(typed);
    return result;
}

} // namespace tvx
