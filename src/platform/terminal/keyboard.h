#pragma once
// The PC BIOS keyboard, rebuilt on the terminal's input: key words (scan code high byte, ASCII
// low byte) decoded from the terminal's bytes, and the DOS console character read, both from
// one queue.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

// Blocking read of one BIOS key word (flushes the screen first). When the program must end
// (a terminating signal, the input gone) it returns Esc (0x011B) at once, every time.
std::uint16_t keyboard_read_word();
// DOS console character input without echo: the ASCII code of the next key, or 0 and then
// its scan code on the following call. Returns 27 (Esc) at once when the program must end.
int console_read_char();
// Waits ms milliseconds on the terminal, taking in the keys that come meanwhile as they come,
// so that the ESC timeout is measured from their arrival; they stay queued for the next reads.
// Returns at once when the program must end. False when there is no terminal to wait on.
bool keyboard_wait_ms(int ms);
// Waits ms milliseconds, keys typed meanwhile taken in with their time of arrival
// (keyboard_wait_ms); a terminating signal ends the wait at once. With the virtual clock only
// the clock moves on; without a terminal it is the clock's sleep.
void keyboard_sleep_ms(int ms);
// Drops the keys typed so far: those queued and those the terminal holds unread. A sequence
// begun among them is waited for (the ESC timeout) and dropped whole, so that its rest is not
// typed as characters.
void keyboard_drop_typeahead();
// Drops whatever is queued (decoder state included).
void keyboard_reset();

// A typed character that code page 437 lacks: ASCII 0 and scan code 0, a key with no action
// of its own, refused (the editor beeps) or ignored like any key a loop has no use for.
constexpr std::uint16_t KeyRefused = 0x0000;

// The decoder, on its own for tests: bytes in, BIOS words out. A sequence that stops part way
// is completed or resolved when the next bytes come, or by flush_timeout() (the ESC timeout).
struct KeyDecoder {
    // ESC [ 25 ~ to ESC [ 34 ~ are Shift-F1 to F8 on the Linux console, Shift-F3 to F10 (rxvt).
    bool linux_console = false;
    void feed(const unsigned char *bytes, std::size_t n, std::vector<std::uint16_t> &out);
    // The ESC timeout ran out: a pending lone ESC is the Esc key; a pending partial sequence
    // is swallowed.
    void flush_timeout(std::vector<std::uint16_t> &out);
    bool pending() const { return !buffer.empty(); }
    std::string buffer;
    // The terminal's answers met among the keys (window reports CSI ... t, control strings
    // such as OSC 12 ; colour), whole; the reader hands them to the terminal and clears them.
    std::vector<std::string> reports;
};

// Milliseconds the decoder waits for the rest of an escape sequence.
constexpr int KeyEscTimeoutMs = 25;

} // namespace tvx
