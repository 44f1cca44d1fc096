#include "commands/note_size.h"

#include "dialogs/box.h"
#include "dialogs/key_input.h"
#include "dialogs/messages.h"
#include "platform/terminal/key_codes.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"
#include "store/config_block.h"
#include "store/edit_view.h"
#include "store/file_table.h"
#include "store/note_size.h"

namespace tvx {

namespace {

constexpr int Left = 40, Top = 5, Right = 70, Bottom = 12;
constexpr int LabelColumn = 43, ValueColumn = 63, CurrentRow = 7, NewRow = 9;
constexpr int Digits = 3;
constexpr int RefusedBeep = 200;

// The values: the foreground of TextColor on the background of ConstantColor.
void put_value(int column, int row, const char *format, int value) {
    const ConfigBlock &c = box_colours();
    put_textf(column, row, c.TextColor.foreground, c.ConstantColor.background, format,
              static_cast<short>(value));
}

// The three digit positions of the new size and the one the next digit goes to.
struct SizeField {
    char digits[Digits] = {};
    int position = 0;

    void place_cursor() const { set_cursor_position(ValueColumn + 1 + position, NewRow + 1); }
    void type(char digit) {
        digits[position] = digit;
        put_value(ValueColumn + position, NewRow, "%c", digit);
        if (position == Digits - 1) {
            beep(RefusedBeep); // the third digit: a further one replaces it
        } else {
            ++position;
            place_cursor();
        }
    }
    // The digit stepped back over stays in the field until another replaces it.
    void back() {
        if (position == 0) return beep(RefusedBeep);
        --position;
        place_cursor();
    }
    int value() const {
        int v = 0;
        for (int i = 0; i < Digits && digits[i] != 0; ++i)
            v = v * 10 + (digits[i] - '0');
        return v;
    }
    void clear() {
        const ConfigBlock &c = box_colours();
        put_text(ValueColumn, NewRow, c.TextColor.foreground, c.ConstantColor.background, "    ");
        *this = SizeField{};
        place_cursor();
    }
};

void draw_box(const Box &box) {
    const ConfigBlock &c = box_colours();
    box.fill(c.TextColor);
    box.frame('d', 'd', c.SecondaryWindowColor);
    put_text(49, Top, c.SecondaryWindowColor, " Note Size ");
    put_text(LabelColumn, CurrentRow, c.ConstantColor, "Current Note Size : ");
    put_text(LabelColumn, NewRow, c.ConstantColor, "New Note Size     : ");
    put_value(ValueColumn, CurrentRow, "%-4hd", Files.NoteSize);
}

// The size applied: 0020 shown when there was no memory for the new table, the cursor home
// when the table has the new size. Whether the list must be drawn again.
bool applied(int new_size) {
    Relayout r = apply_note_size(new_size);
    if (r == Relayout::NoMemory) show_error(msg::NoMemory);
    if (r != Relayout::Done) return false;
    set_cursor_position(HomeCursorColumn, HomeCursorRow);
    return true;
}

// Enter on the field; true when the box closes. A shorter size loses the notes' ends: only
// once "5032 - Note Data May be Lost!" is answered Y.
bool take_size(SizeField &field, bool &relaid) {
    int value = field.value();
    if (value == 0) return true;
    if (value < Files.NoteSize) {
        if (ask_yes_no(msg::NoteDataLost) == 'Y') relaid = applied(value);
        return true;
    }
    if (value > MaxNoteSize) {
        show_error(msg::NoteSizeMax);
        field.clear();
        return false;
    }
    relaid = applied(value);
    return true;
}

} // namespace

Reaction note_size_command() {
    Box box;
    if (!box.open(Left, Top, Right, Bottom)) {
        show_error(msg::NoMemory);
        return Reaction::Stay;
    }
    draw_box(box);
    cursor_on();
    SizeField field;
    field.place_cursor();
    bool relaid = false;
    for (bool done = false; !done;) {
        int code = read_key();
        if (code >= '0' && code <= '9')
            field.type(static_cast<char>(code));
        else if (code == key::Backspace)
            field.back();
        else if (code == key::Enter)
            done = take_size(field, relaid);
        else if (code == key::Esc)
            done = true;
    }
    cursor_off();
    box.close();
    return relaid ? Reaction::RedrawList : Reaction::Stay;
}

} // namespace tvx
