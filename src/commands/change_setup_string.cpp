/*
 * Lets the user type printer codes into the configuration block in force. One field number, from 0
 * to PrinterCodeCount - 1, ties the parts together: it picks the code, and field_column and
 * field_row turn it into a place on one of two rows. The command draws the fields once, then
 * alternates edit_field and set_printer_code, going back to the first field after the last, until
 * Esc.
 */
#include "commands/change_setup_string.h"

#include "dialogs/box.h"
#include "dialogs/edit_field.h"
#include "print/printer_codes.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"
#include "store/config_block.h"

namespace tvx {
namespace {

constexpr int BoxLeft = 5, BoxTop = 5, BoxRight = 73, BoxBottom = 8;
constexpr int OnRow = 6, OffRow = 7;
constexpr int CodesPerRow = PrinterCodeCount / 2;
constexpr int FirstField = 16, FieldStep = 6; // the first column of each 3-column field
constexpr int CodeDigits = PrinterCodeDigits;

// With nine codes a row, field 10 is the second one of the Off row: 10 % 9 = 1, so its column is
// 16 + 6 = 22.
int field_column(int field) {
    return FirstField + FieldStep * (field % CodesPerRow);
}

int field_row(int field) {
    return field < CodesPerRow ? OnRow : OffRow;
}

// "[", the value (blanks for no code) and "]".
void draw_field(int field) {
    const ConfigBlock &c = *Config;
    int column = field_column(field), row = field_row(field);
    put_text(column - 1, row, c.ConstantColor, "[");
    put_text(column, row, c.TextColor, printer_code_text(c.PrinterCodes[field]).c_str());
    put_text(column + CodeDigits, row, c.ConstantColor, "]");
}

// Text cells are counted from 0 but the cursor from 1, hence the + 1 on both.
void place_cursor(int field) {
    set_cursor_position(field_column(field) + 1, field_row(field) + 1);
}

} // namespace

Reaction change_setup_string_command() {
    if (!Config) return Reaction::Stay;
    Box box;
    if (!box.open(BoxLeft, BoxTop, BoxRight, BoxBottom)) return Reaction::Stay;
    cursor_off();
    const ConfigBlock &c = *Config;
    box.fill(c.TextColor);
    box.frame('d', 's', c.BorderColor);
    put_text(27, BoxTop, c.ConstantColor, " Enter Printer Setup String ");
    put_text(7, OnRow, c.ConstantColor, " On: ");
    put_text(7, OffRow, c.ConstantColor, "Off: ");
    for (int field = 0; field < PrinterCodeCount; ++field)
        draw_field(field);

    int field = 0;
    cursor_on();
    place_cursor(field);
    for (;;) {
        // The fields are not redrawn: what was typed stays over the old value.
        char entry[CodeDigits + 1] = "   ";
        int result =
            edit_field(entry, CodeDigits, field_column(field) + 1, field_row(field) + 1, 0);
        // A result of 0, Enter at the start of the field, keeps the stored code and still moves
        // on. A negative one leaves the loop, and the codes set before it stay.
        if (result > 0) set_printer_code(field, entry);
        if (result < 0) break;
        field = (field + 1) % PrinterCodeCount;
        place_cursor(field);
    }
    cursor_off();
    box.close();
    return Reaction::Stay;
}

} // namespace tvx
