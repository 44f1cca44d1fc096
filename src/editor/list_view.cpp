/*
 * Draws the list of files and notes straight into the video grid. draw_list paints the rulers,
 * then one record per row from EditView.TopRecord on, and blanks the rows left over below the last
 * record. EditView.ScrollOffset decides which part of the notes and rulers is seen; it is clamped
 * here for drawing, but the stored value is not changed. Each row drawn also records which of its
 * columns hold names or note text. The list, the rulers and the blanking write nothing while
 * Video.grid is null.
 */
#include "editor/list_view.h"

#include <cstddef>
#include <cstdint>

#include "dialogs/messages.h"
#include "platform/terminal/video.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"
#include "store/config_block.h"
#include "store/edit_view.h"
#include "store/file_table.h"

namespace tvx {

ListViewState ListView;

// Nine marks and the digit d make ten characters, so the digit stands on every tenth position:
// TVX_RULER_TEN(1) gives ....+....1, and neighbouring literals join into one.
#define TVX_RULER_TEN(d) "....+...." #d
// 25 groups of ten and the last five characters make 255; the terminator fills the 256th place.
const char RulerText[256] = TVX_RULER_TEN(1) TVX_RULER_TEN(2) TVX_RULER_TEN(3) TVX_RULER_TEN(4)
    TVX_RULER_TEN(5) TVX_RULER_TEN(6) TVX_RULER_TEN(7) TVX_RULER_TEN(8) TVX_RULER_TEN(9)
        TVX_RULER_TEN(0) TVX_RULER_TEN(1) TVX_RULER_TEN(2) TVX_RULER_TEN(3) TVX_RULER_TEN(4)
            TVX_RULER_TEN(5) TVX_RULER_TEN(6) TVX_RULER_TEN(7) TVX_RULER_TEN(8) TVX_RULER_TEN(9)
                TVX_RULER_TEN(0) TVX_RULER_TEN(1) TVX_RULER_TEN(2) TVX_RULER_TEN(3) TVX_RULER_TEN(4)
                    TVX_RULER_TEN(5) "....+";
#undef TVX_RULER_TEN
static_assert(sizeof(RulerText) == 256);

namespace {

constexpr int FirstRow = FirstListRow, LastRow = FirstListRow + ListRows - 1;
constexpr int UpperRulerRow = 2, LowerRulerRow = 22;
constexpr int NoteColumn = FirstNoteColumn, WindowMax = NoteWindowWidth;
constexpr int RulerLength = 255;

// Stands in while Config is null, so the drawing code has colours without testing for it.
const ConfigBlock DefaultColours{};
const ConfigBlock &colours() {
    return Config ? *Config : DefaultColours;
}

std::uint8_t attr(const ColourPair &p) {
    return attribute_of(p.foreground, p.background);
}

// The attribute goes in the high byte, the character in the low one: 0x1F and 0x41 give 0x1F41.
std::uint16_t cell(unsigned char ch, std::uint8_t attribute) {
    return static_cast<std::uint16_t>(attribute << 8 | ch);
}

std::uint16_t *row_start(int row) {
    return Video.grid + row * 80;
}

// Columns first..last of a row are note text (names, notes) or not.
void mark_page_text(int row, int first, int last, bool on) {
    for (int column = first; column <= last; ++column)
        video_set_page_text(row * 80 + column, on);
}

// Kept to 0 ... 255, the length of the ruler. A size below 1 becomes 0, which makes draw_list
// blank the rows instead of drawing records.
int note_size() {
    int n = Files.NoteSize;
    if (n < 1) return 0;
    return n > 255 ? 255 : n;
}

int window_width() {
    int n = note_size();
    return n <= WindowMax ? n : WindowMax;
}

// The scroll offset kept to what the note (and the ruler) can show.
int scroll_offset(int note_length, int width) {
    // With a note of 100 and a width of 59 the largest offset is 41, so 50 becomes 41; a negative
    // offset becomes 0.
    int s = EditView.ScrollOffset;
    int most = note_length - width;
    if (s > most) s = most;
    return s < 0 ? 0 : s;
}

// The index must be below Files.EntryCount, which draw_list checks first; the record and the note
// are read here without a test.
void draw_record(int row, std::size_t index) {
    const ConfigBlock &c = colours();
    std::uint8_t text = attr(c.TextColor);
    std::uint8_t constant = attr(c.ConstantColor);
    std::uint8_t border = attr(c.BorderColor);
    int width = window_width();
    int offset = scroll_offset(note_size(), width);
    const std::uint8_t *record = Files.record(index);
    const std::uint8_t *note = Files.note(index) + offset;
    std::uint16_t *line = row_start(row);
    for (int i = 0; i < NameFieldSize; ++i)
        line[2 + i] = cell(record[i], text);
    line[15] = cell(16, constant);
    for (int i = 0; i < width; ++i)
        line[NoteColumn + i] = cell(note[i], text);
    // The closing mark sits right behind the note, so its column depends on the note size. The
    // blanks up to column 77 cover whatever was drawn there before.
    line[NoteColumn + width] = cell(' ', border);
    line[NoteColumn + width + 1] = cell(17, constant);
    line[NoteColumn + width + 2] = cell(' ', border);
    for (int column = NoteColumn + width + 3; column <= 77; ++column)
        line[column] = cell(' ', border);
    // The whole row is unmarked first and the two text spans are marked after it; the other way
    // round, the clearing would wipe them out.
    mark_page_text(row, 2, 77, false);
    mark_page_text(row, 2, 2 + NameFieldSize - 1, true);
    mark_page_text(row, NoteColumn, NoteColumn + width - 1, true);
}

void ruler_rows(bool shown) {
    const ConfigBlock &c = colours();
    std::uint8_t a = shown ? attr(c.ConstantColor) : attr(c.BorderColor);
    int offset = EditView.ScrollOffset;
    // Keeps offset + i inside the ruler: at the largest offset the last cell reads character 254,
    // the final one before the terminator.
    if (offset > RulerLength - WindowMax) offset = RulerLength - WindowMax;
    if (offset < 0) offset = 0;
    for (int row : {UpperRulerRow, LowerRulerRow}) {
        std::uint16_t *line = row_start(row);
        for (int i = 0; i < WindowMax; ++i)
            line[NoteColumn + i] =
                cell(shown ? static_cast<unsigned char>(RulerText[offset + i]) : ' ', a);
        mark_page_text(row, NoteColumn, NoteColumn + WindowMax - 1, false);
    }
}

} // namespace

void draw_rulers() {
    if (!Video.grid || ListView.RulersShown != 1) return;
    ruler_rows(true);
}

void toggle_rulers() {
    if (ListView.RulersShown == 0) {
        ListView.RulersShown = 1;
        draw_rulers();
    } else {
        ListView.RulersShown = 0;
        // ruler_rows writes to the grid without testing it, so the test is made here; draw_rulers
        // makes its own.
        if (Video.grid) ruler_rows(false);
    }
}

void set_rulers_shown() {
    ListView.RulersShown = 1;
}

// Clears from first_row down to the last list row; a first_row beyond that row changes nothing.
void blank_rows(int first_row) {
    if (!Video.grid) return;
    if (first_row < 0) first_row = 0;
    std::uint16_t blank = cell(' ', attr(colours().BorderColor));
    for (int row = first_row; row <= LastRow; ++row) {
        std::uint16_t *line = row_start(row);
        for (int column = 2; column <= 78; ++column)
            line[column] = blank;
        mark_page_text(row, 2, 78, false);
    }
}

void draw_list() {
    if (!Video.grid) return;
    draw_rulers();
    if (!Files.storage || Files.EntryCount == 0 || note_size() == 0) {
        blank_rows(FirstRow);
        return;
    }
    std::size_t index = EditView.TopRecord;
    for (int row = FirstRow; row <= LastRow; ++row, ++index) {
        // One call clears this row and all below it, so the drawing ends here.
        if (index >= Files.EntryCount) {
            blank_rows(row);
            return;
        }
        draw_record(row, index);
    }
}

void redraw_list() {
    draw_list();
    // CursorColumn counts grid cells from 0, as type_char uses it, and the cursor call gets one
    // more.
    set_cursor_position(EditView.CursorColumn + 1, HomeCursorRow + EditView.CursorRow);
}

void show_end_of_list() {
    const ColourPair &b = colours().BorderColor;
    // The 13 characters stay on the frame until edit_notes draws the frame line over them at the
    // next key.
    put_text(33, 23, b.foreground + 8, b.background, " End Of List ");
    beep(100);
}

} // namespace tvx
