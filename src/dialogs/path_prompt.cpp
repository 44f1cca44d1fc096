/*
 * Draws the framed one-line path prompt, copies the starting text into the caller's buffer and
 * hands it to edit_field, whose result it returns. Opening is separate from editing: the caller
 * owns the Box, must open it first and closes it afterwards.
 */
#include "dialogs/path_prompt.h"

#include <cstring>
#include <string>

#include "dialogs/edit_field.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"

namespace tvx {

namespace {

constexpr int Left = 5, Top = 5, Right = 73, Bottom = 7;
constexpr int TitleColumn = 27;
constexpr int FieldColumn = 8, FieldRow = 6; // the field's first cell

} // namespace

bool open_path_prompt(Box &box) {
    return box.open(Left, Top, Right, Bottom);
}

int edit_path_prompt(const Box &box, const char *title, const ColourPair &frame,
                     const std::string &field_text, char *input) {
    const ConfigBlock &c = box_colours();
    cursor_off();
    box.fill(c.TextColor);
    box.frame('d', 's', frame);
    put_text(TitleColumn, Top, c.ConstantColor, title);
    // Clearing one byte beyond the field keeps the text terminated even at full length, so input
    // needs PathFieldSize + 1 bytes.
    std::memset(input, 0, PathFieldSize + 1);
    std::string text = field_text.substr(0, PathFieldSize);
    std::memcpy(input, text.data(), text.size());
    put_page_text(FieldColumn, FieldRow, c.TextColor, input);
    int length = static_cast<int>(text.size());
    // The field's cursor, 1-based, just after the text.
    set_cursor_position(FieldColumn + 1 + length, FieldRow + 1);
    cursor_on();
    // Cell 8 is cursor column 9, so a three-character text starts editing at column 12, position
    // 3.
    return edit_field(input, PathFieldSize, FieldColumn + 1 + length, FieldRow + 1, length);
}

} // namespace tvx
