#include "dialogs/edit_field.h"

#include "dialogs/box.h"
#include "dialogs/key_input.h"
#include "dialogs/messages.h"
#include "platform/terminal/key_codes.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"

namespace tvx {

namespace {

constexpr int RefusedBeep = 200;

// The field during one call: the buffer index under the cursor and the cursor's 1-based cell.
struct Field {
    char *buffer;
    int maximum, column, row, position;

    void echo(char c) const {
        const ColourPair &text = box_colours().TextColor;
        put_page_cell(column - 1, row - 1, text, static_cast<unsigned char>(c));
    }
    void step(int by) {
        column += by;
        position += by;
        set_cursor_position(column, row);
    }
    // Backspace blanks the cell under the cursor, ends the text there, then steps left.
    void erase_back() {
        if (position == 0) return beep(RefusedBeep);
        echo(' ');
        buffer[position] = '\0';
        step(-1);
    }
    // A space ends the text where it is typed.
    void space() {
        if (position == maximum) return beep(RefusedBeep);
        buffer[position] = '\0';
        echo(' ');
        step(1);
    }
    void type(char c) {
        if (position == maximum) return beep(RefusedBeep);
        buffer[position] = c;
        echo(c);
        step(1);
    }
};

} // namespace

int edit_field(char *buffer, int maximum, int column, int row, int position) {
    Field f{buffer, maximum, column, row, position};
    for (;;) {
        read_key();
        switch (Keys.KeyAscii) {
        case key::Backspace: f.erase_back(); continue;
        case key::Enter: return f.position > 0 ? 1 : 0;
        case key::Esc: return -1;
        case key::Space: f.space(); continue;
        default: break;
        }
        // Left and Right are told by their scan code, so the keypad's 4 and 6 move too.
        if (Keys.KeyScan == key::Left) {
            if (f.position == 0)
                beep(RefusedBeep);
            else
                f.step(-1);
        } else if (Keys.KeyScan == key::Right) {
            if (f.position == f.maximum)
                beep(RefusedBeep);
            else
                f.step(1);
        } else if (Keys.KeyAscii == 0) {
            // Other extended keys (Up, Home, Del, the function keys ...) type nothing.
            beep(RefusedBeep);
        } else {
            f.type(static_cast<char>(Keys.KeyAscii));
        }
    }
}

} // namespace tvx
