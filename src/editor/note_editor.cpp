/*
 * Runs the loop that reads a key, acts on it and keeps the position counter up to date, until Esc.
 * Keys with an ASCII code go to act_on_ascii; the others are looked up in ScanActions and, if not
 * found there, go to the shell's shortcuts. The operations share EditView and must keep
 * NotePosition equal to CursorColumn - FirstNoteColumn + ScrollOffset + 1, with TopRecord +
 * CursorRow as the current record. Notes are changed in place in Files, as fields of NoteSize
 * characters padded with blanks. Config must be set before the loop starts.
 */
#include "editor/note_editor.h"

#include <cstdint>
#include <cstring>

#include "dialogs/key_input.h"
#include "dialogs/messages.h"
#include "editor/list_view.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/video.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"
#include "store/config_block.h"
#include "store/directory_state.h"
#include "store/edit_view.h"
#include "store/file_table.h"
#include "store/notes_db.h"

namespace tvx {
namespace {

constexpr int LastListRow = ListRows - 1;
constexpr int PageStep = ListRows - 1;

void refuse() {
    beep(100);
}

// Double horizontal frame line cells (code 205) on the bottom frame row.
void frame_line(int column, int count) {
    // count must stay below 32 to leave room for the terminator; the calls here pass 17 and 8.
    char line[32];
    std::memset(line, 205, static_cast<std::size_t>(count));
    line[count] = '\0';
    put_text(column, 23, Config->PrimaryWindowColor, line);
}

void draw_counter(const ColourPair &c, const char *format) {
    // The cast to short matches the %hd in the formats passed in.
    put_textf(75, 2, c.foreground, c.background, format, static_cast<short>(EditView.NotePosition));
}

std::size_t current_record() {
    return EditView.TopRecord + EditView.CursorRow;
}

// Also true for an empty list, since 0 + 1 >= 0.
bool on_last_record() {
    return current_record() + 1 >= Files.EntryCount;
}

// The note bytes of the record under the cursor, or nullptr when there is none.
std::uint8_t *current_note() {
    long i = current_record_index();
    return i < 0 ? nullptr : Files.note(static_cast<std::size_t>(i));
}

// Back to the first note character with no scroll.
void column_home() {
    EditView.CursorColumn = FirstNoteColumn;
    EditView.NotePosition = 1;
    EditView.ScrollOffset = 0;
}

void act_on_ascii(int code) {
    switch (code) {
    case key::Backspace: backspace_char(); break;
    case key::Enter: next_line(); break;
    case key::CtrlR: toggle_rulers(); break;
    // Only the cursor is hidden here; edit_notes leaves its loop on the same code.
    case key::Esc: cursor_off(); break;
    // Any code not named above is typed into the note, other control codes included.
    default: type_char(code); break;
    }
}

// The editor's extended keys: one line each.
struct ScanAction {
    int scan;
    void (*act)();
};

// Searched before the shell is asked, so a key listed here does not reach the shortcuts.
constexpr ScanAction ScanActions[] = {
    {key::Refused, refuse},    {key::Home, note_home},   {key::Up, line_up},
    {key::PgUp, page_up},      {key::Left, cursor_left}, {key::Right, cursor_right},
    {key::End, note_end},      {key::Down, line_down},   {key::PgDn, page_down},
    {key::Ins, toggle_insert}, {key::Del, delete_char},  {key::CtrlEnd, list_bottom},
    {key::CtrlHome, list_top},
};

void act_on_scan(int code, ShortcutRunner shortcuts) {
    for (const ScanAction &a : ScanActions)
        if (a.scan == code) {
            a.act();
            return;
        }
    // A command's dialogs move and hide the cursor, a reload puts the view back home: editing
    // goes on from the edit position, with the list drawn again when the command asked for it.
    switch (shortcuts(code)) {
    // Nothing ran, so the cursor is still in place and need not be set again.
    case ShortcutOutcome::NoCommand: return;
    case ShortcutOutcome::ListChanged: redraw_list(); break;
    case ShortcutOutcome::Done: break;
    }
    move_text_cursor();
    cursor_on();
}

} // namespace

void move_text_cursor() {
    set_cursor_position(EditView.CursorColumn + 1, HomeCursorRow + EditView.CursorRow);
}

void edit_notes(ShortcutRunner shortcuts) {
    cursor_on();
    move_text_cursor();
    // In the border colour until the first key arrives; from then on the counter has the constant
    // colour.
    draw_counter(Config->BorderColor, "%-3hd");
    for (;;) {
        read_key();
        // The key read here decides; a dialog's own keys (Esc closing the path prompt) do not.
        const int ascii = Keys.KeyAscii;
        // Wipes the message of show_end_of_list: 17 cells from column 31 cover its 13 characters
        // from column 33.
        frame_line(31, 17);
        draw_counter(Config->ConstantColor, "%-3hd");
        // An ASCII code of 0 marks an extended key, which its scan code tells apart.
        if (ascii == 0)
            act_on_scan(Keys.KeyScan, shortcuts);
        else
            act_on_ascii(ascii);
        // Drawn a second time because the action may have moved NotePosition.
        draw_counter(Config->ConstantColor, "%-4hd");
        if (ascii == key::Esc) return;
    }
}

// Overwrites the character at the cursor; in insert mode open_gap first shifts the rest to the
// right. Away from the last column only the one cell is written to the screen, without redrawing
// the list.
void type_char(int c) {
    if (Files.EntryCount == 0) return refuse();
    // With NotePosition at NoteSize + 1 open_gap moves nothing, and the character is refused
    // either way.
    if (EditView.InsertMode == 1 && !open_gap()) return;
    std::uint8_t *note = current_note();
    if (!note || EditView.NotePosition > Files.NoteSize) return refuse();
    note[EditView.NotePosition - 1] = static_cast<std::uint8_t>(c);
    // At the last column the cursor stays and the text scrolls under it. On the note's last
    // character nothing moves any more, so in overwrite mode the next character typed replaces
    // this one.
    if (EditView.CursorColumn == LastNoteColumn) {
        if (EditView.NotePosition == Files.NoteSize) {
            redraw_list();
            beep(100);
            return;
        }
        ++EditView.NotePosition;
        ++EditView.ScrollOffset;
        redraw_list();
        return;
    }
    const ColourPair &text = Config->TextColor;
    // For list row 2 and column 20, with the list starting on row 3 and 80 columns to a row, this
    // is 5 * 80 + 20 = 420.
    const int index = (FirstListRow + EditView.CursorRow) * VideoColumns + EditView.CursorColumn;
    video_memory()[index] = static_cast<std::uint16_t>(
        attribute_of(text.foreground, text.background) << 8 | static_cast<std::uint8_t>(c));
    // Marks the cell as note text, as draw_record does, since that function is bypassed here.
    video_set_page_text(index, true);
    put_text(66, 23, Config->ConstantColor, "Esc-Exit");
    ++EditView.NotePosition;
    ++EditView.CursorColumn;
    move_text_cursor();
}

bool open_gap() {
    std::uint8_t *note = current_note();
    const int size = Files.NoteSize;
    // The shift pushes the last character out of the field, so it has to be a blank or text would
    // be lost.
    if (!note || note[size - 1] != ' ') {
        beep(900);
        return false;
    }
    const int pos = EditView.NotePosition;
    if (pos < size) {
        // With size 10 and pos 3, the seven bytes at 2 ... 8 move to 3 ... 9 and byte 2 becomes
        // the blank. The ranges overlap, hence memmove. At pos 10 no shift is needed, as the last
        // character is already blank.
        std::memmove(note + pos, note + pos - 1, static_cast<std::size_t>(size - pos));
        note[pos - 1] = ' ';
    }
    redraw_list();
    return true;
}

void toggle_insert() {
    if (EditView.InsertMode == 0) {
        EditView.InsertMode = 1;
        put_text(3, 23, Config->ConstantColor, " INSERT ");
    } else {
        EditView.InsertMode = 0;
        // Covers exactly the eight characters of the INSERT mark with frame line again.
        frame_line(3, 8);
    }
}

void delete_char() {
    std::uint8_t *note = current_note();
    const int size = Files.NoteSize;
    const int pos = EditView.NotePosition;
    if (note && pos <= size) {
        // With size 10 and pos 3, bytes 3 ... 9 move to 2 ... 8 and byte 9 is blanked. On the last
        // character the count is 0 and only the blanking is left; past the end the note stays as
        // it is.
        std::memmove(note + pos - 1, note + pos, static_cast<std::size_t>(size - pos));
        note[size - 1] = ' ';
    }
    redraw_list();
}

// Steps left and blanks the character there; the text to the right is not pulled in.
void backspace_char() {
    if (EditView.NotePosition == 1) return refuse();
    std::uint8_t *note = current_note();
    // NotePosition is above 1 here, so the note is scrolled: the offset drops by one and the
    // cursor keeps its column.
    if (EditView.CursorColumn == FirstNoteColumn) {
        if (note) note[EditView.NotePosition - 2] = ' ';
        --EditView.NotePosition;
        --EditView.ScrollOffset;
        redraw_list();
        return;
    }
    --EditView.CursorColumn;
    move_text_cursor();
    // NotePosition still has its old value: at position 5 this blanks index 3, the fourth
    // character. Lowering it first would hit the wrong one.
    if (note) note[EditView.NotePosition - 2] = ' ';
    --EditView.NotePosition;
    redraw_list();
}

// In a note narrower than the window the cursor may go one step past the end, to NoteSize + 1. At
// the last column it stops at NoteSize, and until then the text scrolls instead.
void cursor_right() {
    if (Files.EntryCount == 0 || EditView.NotePosition > Files.NoteSize) return refuse();
    if (EditView.CursorColumn == LastNoteColumn) {
        if (EditView.NotePosition != Files.NoteSize) {
            ++EditView.NotePosition;
            ++EditView.ScrollOffset;
        }
        redraw_list();
        return;
    }
    ++EditView.CursorColumn;
    ++EditView.NotePosition;
    move_text_cursor();
}

void cursor_left() {
    if (EditView.NotePosition == 1) return refuse();
    --EditView.NotePosition;
    // The first column with NotePosition above 1 means a scrolled note, so ScrollOffset can go
    // down without passing 0.
    if (EditView.CursorColumn == FirstNoteColumn) {
        --EditView.ScrollOffset;
        redraw_list();
        return;
    }
    --EditView.CursorColumn;
    move_text_cursor();
}

// Keeps the column and the scroll offset, unlike next_line, which goes back to the start of the
// note.
void line_down() {
    if (Files.EntryCount == 0) return refuse();
    if (on_last_record()) return show_end_of_list();
    if (EditView.CursorRow == LastListRow) {
        ++EditView.TopRecord;
        redraw_list();
        return;
    }
    ++EditView.CursorRow;
    move_text_cursor();
}

void line_up() {
    if (Files.EntryCount == 0) return refuse();
    if (EditView.CursorRow == 0) {
        if (EditView.TopRecord == 0) return refuse();
        --EditView.TopRecord;
        redraw_list();
        return;
    }
    --EditView.CursorRow;
    move_text_cursor();
}

void page_down() {
    if (Files.EntryCount == 0) return refuse();
    // From a lower row the current record becomes the top one. From the top row the list moves by
    // one row less than a page, so the last record shown becomes the first.
    if (EditView.CursorRow > 0) {
        EditView.TopRecord = current_record();
        EditView.CursorRow = 0;
    } else {
        // Fewer than 18 records below: stay, silently.
        if (EditView.TopRecord + PageStep >= Files.EntryCount) return;
        EditView.TopRecord += PageStep;
    }
    redraw_list();
    move_text_cursor();
}

void page_up() {
    if (Files.EntryCount == 0) return refuse();
    const std::size_t current = current_record();
    // With a step of 18, record 30 leads to 12 and record 10 to 0. The test comes first because
    // the subtraction is unsigned and would wrap below zero.
    EditView.TopRecord = current < PageStep ? 0 : current - PageStep;
    EditView.CursorRow = 0;
    redraw_list();
    move_text_cursor();
}

void note_home() {
    column_home();
    move_text_cursor();
    redraw_list();
}

// Goes to the last character of the field, not to the end of the typed text.
void note_end() {
    const int size = Files.NoteSize;
    if (Files.EntryCount == 0 || EditView.NotePosition == size) return refuse();
    if (size > NoteWindowWidth) {
        EditView.CursorColumn = LastNoteColumn;
        // A note of 100 in a window of 59 gets offset 41, which puts character 100 in the last
        // column.
        EditView.ScrollOffset = size - NoteWindowWidth;
    } else {
        // A note of 40 starting at column 17 puts the cursor on column 56.
        EditView.CursorColumn = FirstNoteColumn - 1 + size;
        EditView.ScrollOffset = 0;
    }
    EditView.NotePosition = size;
    move_text_cursor();
    redraw_list();
}

void next_line() {
    if (Files.EntryCount == 0) return refuse();
    if (on_last_record()) return show_end_of_list();
    if (EditView.CursorRow == LastListRow)
        ++EditView.TopRecord;
    else
        ++EditView.CursorRow;
    column_home();
    move_text_cursor();
    redraw_list();
}

void list_top() {
    EditView.TopRecord = 0;
    EditView.CursorRow = 0;
    column_home();
    move_text_cursor();
    redraw_list();
}

void list_bottom() {
    // A list that fits on one screen is refused, which also keeps the subtraction below from
    // passing zero. With 50 entries and 19 rows, the top record is 31 and row 18 shows record 49,
    // the last.
    if (Files.EntryCount <= ListRows) return refuse();
    EditView.TopRecord = Files.EntryCount - ListRows;
    EditView.CursorRow = LastListRow;
    column_home();
    move_text_cursor();
    redraw_list();
}

} // namespace tvx
