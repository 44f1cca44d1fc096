/*
 * Opens the terminal, then asks a window that is too small to grow and waits briefly for the new
 * size, carrying on whatever the outcome.
 */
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
    if (!terminal_backend()) return;
    auto small = [] {
        int columns = 0, rows = 0;
        terminal_size(columns, rows);
        return columns < TerminalLeastColumns || rows < TerminalLeastRows;
    };
    if (!small()) return;
    terminal_request_size(VideoColumns, VideoRows);
    // The waits take in the keys typed meanwhile but draw nothing: no notice that flashes.
    terminal_hold_drawing(true);
    // At most 15 sleeps of 20 ms, ended early by a large enough size or a termination request.
    for (int waited = 0; waited < 300 && small() && !terminal_termination_requested(); waited += 20)
        keyboard_sleep_ms(20);
    terminal_hold_drawing(false);
    terminal_size_request_over();
}

} // namespace tvx
