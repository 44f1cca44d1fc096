#include "print/printer_codes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialogs/box.h"
#include "dialogs/config_block.h"
#include "dialogs/edit_field.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"

namespace tvx {
namespace {

constexpr int BoxLeft = 5, BoxTop = 5, BoxRight = 73, BoxBottom = 8;
constexpr int OnRow = 6, OffRow = 7;
constexpr int CodesPerRow = PrinterCodeCount / 2;
constexpr int FirstField = 16, FieldStep = 6; // the first column of each 3-column field
constexpr int CodeDigits = 3;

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
    std::int16_t code = c.PrinterCodes[field];
    std::string value = code == NoPrinterCode ? std::string(CodeDigits, ' ') : std::to_string(code);
    value.resize(CodeDigits, ' '); // a value too long for the field (a damaged file) is cut
    put_text(column, row, c.TextColor, value.c_str());
    put_text(column + CodeDigits, row, c.ConstantColor, "]");
}

// Three blanks are no code; otherwise the number as strtol reads it (0 without digits).
std::int16_t code_of(const char *entry) {
    if (std::strcmp(entry, "   ") == 0) return NoPrinterCode;
    return static_cast<std::int16_t>(std::strtol(entry, nullptr, 10));
}

void place_cursor(int field) {
    set_cursor_position(field_column(field) + 1, field_row(field) + 1);
}

} // namespace

void edit_printer_codes() {
    if (!Config) return;
    Box box;
    if (!box.open(BoxLeft, BoxTop, BoxRight, BoxBottom)) return;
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
        if (result > 0) Config->PrinterCodes[field] = code_of(entry);
        if (result < 0) break;
        field = (field + 1) % PrinterCodeCount;
        place_cursor(field);
    }
    cursor_off();
    box.close();
}

} // namespace tvx
