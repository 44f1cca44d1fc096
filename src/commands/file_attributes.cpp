/*
 * Shows the file's attribute bits beside a new set that the user builds with the spacebar. The
 * Rows table links the screen to the bits: its index is both the screen row and the highlight, and
 * its bit is tested in current and flipped in fresh. The keys change only fresh and the screen;
 * the file is written to only when Enter hands both sets to write_file_attributes.
 */
#include "commands/file_attributes.h"

#include <cstdint>
#include <string>

#include "dialogs/box.h"
#include "dialogs/key_input.h"
#include "dialogs/messages.h"
#include "platform/fs/dos_types.h"
#include "platform/terminal/key_codes.h"
#include "screen/text_output.h"
#include "utilities/file_attributes.h"
#include "utilities/selected_file.h"

namespace tvx {
namespace {

constexpr int BoxLeft = 20, BoxTop = 6, BoxRight = 50, BoxBottom = 15;
constexpr int FirstRow = 9, NameColumn = 31, CurrentColumn = 26, NewColumn = 42;

// The rows in screen order.
struct AttributeRow {
    const char *name;
    std::uint8_t bit;
};
// The names are all padded to nine characters, so the highlight is equally wide on each row.
constexpr AttributeRow Rows[] = {
    {"Read Only", DosReadOnly},
    {"System   ", DosSystem},
    {"Hidden   ", DosHidden},
    {"Archive  ", DosArchive},
};
constexpr int RowCount = sizeof Rows / sizeof Rows[0];

// Black on light grey, whatever the colours in force.
constexpr ColourPair HighlightColours{7, 0};

const char CurrentMark[] = "\xCD\xCD>";
const char NewMark[] = "<\xCD\xCD";

void draw_name(int row, bool highlighted) {
    put_text(NameColumn, FirstRow + row, highlighted ? HighlightColours : box_colours().TextColor,
             Rows[row].name);
}

// The blanks are as wide as NewMark, so they wipe it completely when the bit is taken back.
void draw_new_mark(int row, bool set) {
    const ConfigBlock &c = box_colours();
    if (set)
        put_text(NewColumn, FirstRow + row, c.SecondaryWindowColor, NewMark);
    else
        put_text(NewColumn, FirstRow + row, c.TextColor, "   ");
}

// The Current marks are drawn once and not touched by the key loop; the New column is left empty,
// which matches fresh starting at 0.
void draw_box(const std::string &name, std::uint8_t current) {
    const ConfigBlock &c = box_colours();
    put_text(28, BoxTop, c.SecondaryWindowColor, " File Attributes ");
    put_textf(30, 7, c.TextColor.foreground, c.TextColor.background, "%-12s", name.c_str());
    put_text(24, 8, c.SecondaryWindowColor, "Current");
    put_text(40, 8, c.SecondaryWindowColor, "New");
    for (int row = 0; row < RowCount; ++row) {
        draw_name(row, row == 0);
        if (current & Rows[row].bit)
            put_text(CurrentColumn, FirstRow + row, c.SecondaryWindowColor, CurrentMark);
    }
    put_text(22, 14, c.ConstantColor, "Hit Spacebar to Set/Reset!");
}

} // namespace

Reaction file_attributes_command() {
    const std::uint8_t *record = selected_record();
    if (!record) return Reaction::Stay;
    std::string name = name_field_text(record);
    std::string dos_name = record_dos_name(record);
    Box box;
    if (!box.open(BoxLeft, BoxTop, BoxRight, BoxBottom)) return Reaction::Stay;
    // The new set starts empty, not as a copy of the current one. For a file with only Archive
    // set, Enter pressed at once hands over fresh = 0, which asks for that bit to be cleared.
    std::uint8_t fresh = 0, current = file_attributes_of(dos_name);
    box.fill(box_colours().TextColor);
    box.frame('d', 'd', box_colours().SecondaryWindowColor);
    draw_box(name, current);
    int highlight = 0;
    for (;;) {
        int code = read_key();
        if (code == key::Enter) {
            // A set only partly applied is told: the box would otherwise seem to have taken it.
            if (write_file_attributes(dos_name, current, fresh) == AttributesWrite::OnlyReadOnly)
                show_error(msg::OnlyReadOnly);
            return Reaction::Stay;
        }
        if (code == key::Esc) return Reaction::Stay;
        if (code == key::Space) {
            // Exclusive or flips the bit, so a second press on the same row takes the mark off
            // again.
            fresh ^= Rows[highlight].bit;
            draw_new_mark(highlight, fresh & Rows[highlight].bit);
        } else if (code == key::Up || code == key::Down) {
            draw_name(highlight, false);
            // Up adds RowCount - 1 instead of subtracting 1, which keeps the index from going
            // negative: from row 0, (0 + 3) % 4 = 3, the last row. Down from row 3 gives 4 % 4 =
            // 0.
            highlight = (highlight + (code == key::Up ? RowCount - 1 : 1)) % RowCount;
            draw_name(highlight, true);
        }
    }
}

} // namespace tvx
