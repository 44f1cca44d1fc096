#pragma once
// The terminal that stands in for the PC screen and keyboard: raw mode, the alternate screen,
// the flush of the video grid as ECMA-48 / xterm sequences, the bell, resize, and the restore
// of the terminal on every way out.
#include <cstddef>
#include <string>

namespace tvx {

// Where the terminal's bytes come from and go to: the real tty, or a headless stand-in.
struct TerminalBackend {
    virtual ~TerminalBackend() = default;
    // Reads up to n bytes. timeout_ms < 0 waits for ever. Returns the count, 0 when the
    // timeout ran out, -1 when the input is gone (end of file, hang-up) or a termination
    // signal arrived (terminal_termination_requested() then says which).
    virtual long read_bytes(unsigned char *buffer, std::size_t n, int timeout_ms) = 0;
    // Writes everything (one write per flush).
    virtual void write_bytes(const char *data, std::size_t n) = 0;
    // Current size in cells.
    virtual void size(int &columns, int &rows) = 0;
    // Current size of the window's text area in pixels, 0 x 0 when the terminal does not say.
    virtual void pixels(int &width, int &height) { width = height = 0; }
    // The size changed since the last call (SIGWINCH).
    virtual bool take_resized() = 0;
    // True when the output is UTF-8 (else line drawing falls back to ACS, the rest to ASCII).
    virtual bool utf8() = 0;
    // True when the flushes set the cursor's colour to that of the text under it, as a PC's
    // cursor takes it (with some terminals' own colours the cursor is not seen): only where the
    // colour the terminal had can be put back at the end.
    virtual bool cursor_colour() { return false; }
};

// The smallest window the screen is shown in. At 80 x 24 the grid's row 1, the frame's top
// line (and the top line of a pull-down), is folded away: the menu bar stands right above the
// upper ruler and every row below moves up one. Nothing else on any screen stands on that row.
constexpr int TerminalLeastColumns = 80, TerminalLeastRows = 24;
// The terminal row (0-based) that shows grid row `row` in a window of `rows` rows; -1 when the
// row is folded away.
int terminal_row_of(int row, int rows);

// Opens the controlling terminal (standard input and output): raw mode, alternate screen,
// signal handlers for the signals that would end the program (TERM, HUP, INT, QUIT, USR1, USR2,
// ALRM, XCPU, VTALRM, PROF, POLL, PWR, STKFLT, the real-time ones; XFSZ, TRAP and SYS when sent
// by another process: the kernel's XFSZ fails the write instead), for the stops (TSTP, TTIN,
// TTOU: the terminal is given back first) and CONT (taken again, everything redrawn), for
// SIGWINCH and the crash signals; SIGPIPE is ignored. Returns 0, or 1 when standard input or
// output is not a terminal (a message has then been written to stderr). The program opens it
// with terminal_open_tty (platform/terminal/tty_open.h), which then asks for the window's size.
int terminal_enter_tty();
// Sends bytes to the terminal at once, past the grid (a request to the terminal itself).
void terminal_send(const std::string &bytes);
// The size the program goes by: the backend's, except after a resize request (some terminals
// change the pty's size without enlarging their view): then the size seen before the request,
// until the terminal reports its text area (CSI 18 t) or the window's pixels change.
void terminal_size(int &columns, int &rows);
// Sends a resize request to columns x rows with a request for the size report, and doubts the
// new size from then on as terminal_size says.
void terminal_request_size(int columns, int rows);
// The wait after the request is over: a resize signal that comes later, from a terminal that
// reports neither its size nor its pixels, is the user's and believed.
void terminal_size_request_over();
// A report the terminal sent in answer to the program (taken out of the keys by the keyboard):
// a size report (CSI 8 ; rows ; columns t), the cursor colour (OSC 12 ; colour).
void terminal_take_report(const std::string &sequence);
// While on, flushes draw nothing and keys typed are typed blind (terminal_notice_shown): the
// window is taking the size asked for.
void terminal_hold_drawing(bool on);
// Without a terminal (the script modes): a write past the file size limit fails with EFBIG
// instead of ending the program, so the save reports it; an XFSZ sent by another process still
// ends it as before.
void terminal_fail_writes_past_the_size_limit();
// Uses the given backend instead (headless tests). The caller keeps it alive.
void terminal_use_backend(TerminalBackend *backend);
TerminalBackend *terminal_backend();
// Puts the terminal back exactly as it was (normal screen, cursor shown, modes reset). Safe to
// call more than once and from atexit.
void terminal_restore();
// Sends the cells of the video grid that changed since the last flush, the cursor and any
// pending bell, in one write. Called before every key read and every timed wait and at exit.
void terminal_flush();
// The window is smaller than 80 x 24: the last flush showed the notice asking for a larger
// one instead of the screen (or the program is waiting for the size it asked for). Meanwhile
// the keys are typed blind, but q and Ctrl-C end the program as a confirmed Quit does.
bool terminal_notice_shown();
// Rings the bell at the next flush.
void terminal_bell();
// A terminating signal arrived, or the input is gone: the program must end as a confirmed Quit.
bool terminal_termination_requested();
void terminal_request_termination();
// The open tty is the Linux console (TERM=linux): no alternate screen, its own key sequences.
bool terminal_linux_console();
// Back to the start state (no backend, nothing shown, no termination pending).
void terminal_reset();

} // namespace tvx
