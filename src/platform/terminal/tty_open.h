#pragma once
// The program's terminal opened: the modes and handlers of terminal_enter_tty, then a window
// smaller than 80 x 24 asked once to become 80 x 25 (CSI 8 ; 25 ; 80 t, which many terminals
// honour). It sits above the terminal and the keyboard because the wait for the new size takes
// in the keys typed meanwhile, blind, and the terminal's report of its size.
namespace tvx {

// terminal_enter_tty, then terminal_ask_for_standard_size. 0, or 1 when standard input or
// output is not a terminal (a message has then been written to stderr).
int terminal_open_tty();
// A window smaller than 80 x 24 is asked to become 80 x 25; the new size is believed only once
// the terminal reports it or the window's pixels change (terminal_size). The size is checked
// again for a short while before the program goes on either way. An 80 x 24 window is not
// asked: the screen folds one row away there.
void terminal_ask_for_standard_size();

} // namespace tvx
