#include "store/note_size.h"

#include <cstdint>
#include <cstring>

#include "dialogs/box.h"
#include "dialogs/key_input.h"
#include "dialogs/messages.h"
#include "platform/key_codes.h"
#include "platform/memory.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"
#include "store/config_block.h"
#include "store/directory_state.h"
#include "store/edit_view.h"
#include "store/file_table.h"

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

// Enter on the field; true when the box closes.
bool take_size(SizeField &field) {
    int value = field.value();
    if (value == 0) return true;
    if (value < Files.NoteSize) {
        confirm_shrink(value);
        return true;
    }
    if (value > MaxNoteSize) {
        show_error(msg::NoteSizeMax);
        field.clear();
        return false;
    }
    Directory.ListChanged = static_cast<std::int16_t>(relayout_notes(value));
    if (Directory.ListChanged == -1) Config->NoteSize = static_cast<std::int16_t>(value);
    return true;
}

} // namespace

int note_size_dialog() {
    Directory.ListChanged = 0;
    Box box;
    if (!box.open(Left, Top, Right, Bottom)) {
        show_error(msg::NoMemory);
        return 1;
    }
    draw_box(box);
    cursor_on();
    SizeField field;
    field.place_cursor();
    for (bool done = false; !done;) {
        int code = read_key();
        if (code >= '0' && code <= '9')
            field.type(static_cast<char>(code));
        else if (code == key::Backspace)
            field.back();
        else if (code == key::Enter)
            done = take_size(field);
        else if (code == key::Esc)
            done = true;
    }
    cursor_off();
    box.close();
    return Directory.ListChanged;
}

void confirm_shrink(int new_size) {
    if (ask_yes_no(msg::NoteDataLost) != 'Y') return;
    // The confirmed size is the configured one even when the re-layout finds no memory.
    Config->NoteSize = static_cast<std::int16_t>(new_size);
    Directory.ListChanged = static_cast<std::int16_t>(relayout_notes(new_size));
}

int relayout_notes(int new_size) {
    if (new_size == Files.NoteSize) return 0;
    const int record_size = new_size + NoteOffset;
    const std::size_t table_size = Files.EntryCount * static_cast<std::size_t>(record_size);
    std::uint8_t *storage = nullptr;
    if (table_size > 0) {
        storage = static_cast<std::uint8_t *>(mem_alloc(2 * table_size));
        if (!storage) {
            show_error(msg::NoMemory);
            return 1;
        }
        std::memset(storage, ' ', table_size);
        const std::size_t kept =
            static_cast<std::size_t>(NoteOffset) +
            static_cast<std::size_t>(new_size < Files.NoteSize ? new_size : Files.NoteSize);
        for (std::size_t i = 0; i < Files.EntryCount; ++i)
            std::memcpy(storage + i * record_size, Files.record(i), kept);
    }
    const std::size_t entries = Files.EntryCount;
    release_file_table();
    Files.storage = storage;
    Files.capacity = 2 * table_size;
    Files.table_size = table_size;
    Files.EntryCount = entries;
    Files.RecordSize = record_size;
    Files.NoteSize = new_size;
    reset_edit_view();
    set_cursor_position(HomeCursorColumn, HomeCursorRow);
    return -1;
}

} // namespace tvx
