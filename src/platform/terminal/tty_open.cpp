#include "platform/terminal/tty_open.h"

#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"

namespace tvx {

int terminal_open_tty() {
    if (terminal_enter_tty() != 0) return 1;
    terminal_ask_for_standard_size();
    return 0;
}

void terminal_ask_for_standard_size() {
    TerminalBackend *b = terminal_backend();
    if (!b) return;
    auto small = [b] {
        int columns = 0, rows = 0;
        b->size(columns, rows);
        return columns < VideoColumns || rows < VideoRows;
    };
    if (!small()) return;
    terminal_send("\x1b[8;25;80t");
    // The waits take in the keys typed meanwhile but draw nothing: no notice that flashes.
    terminal_hold_drawing(true);
    for (int waited = 0; waited < 300 && small() && !terminal_termination_requested(); waited += 20)
        keyboard_sleep_ms(20);
    terminal_hold_drawing(false);
}

} // namespace tvx
