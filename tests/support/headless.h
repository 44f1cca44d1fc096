#pragma once
// A terminal for tests: a script of keys in; at every key read the screen as the terminal shows
// it (cells, cursor) out, with the beeps so far. The script's end is a hang-up.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/terminal.h"

namespace tvx {

struct ScreenSnapshot {
    std::array<std::uint16_t, 80 * 25> cells{};
    int cursor_column = 0; // 0-based cell of the visible cursor
    int cursor_row = 0;
    bool cursor_visible = false;
    std::vector<int> beeps; // every beep so far, by frequency

    std::uint8_t ch(int column, int row) const { return cells[row * 80 + column] & 0xFF; }
    std::uint8_t attr(int column, int row) const { return cells[row * 80 + column] >> 8; }
    // Characters of a row from column to column + length - 1.
    std::string text(int column, int row, int length) const;
};

struct HeadlessTerminal : TerminalBackend {
    // Each entry is one key press as the terminal sends it ("a", "\x1b[A", "\x1b" ...); the
    // ESC timeout falls between entries. Empty entries are skipped.
    std::vector<std::string> script;
    // Entries typed ahead: already waiting in the terminal when the program comes to them, so
    // a read that does not wait (a timed wait, a look at what is pending) takes them as well.
    std::set<std::size_t> typed_ahead;
    // Called at every key read, before the key is taken: index of the key about to be read.
    std::function<void(std::size_t key_index, const ScreenSnapshot &)> on_key_read;
    int columns = 80, rows = 25;
    bool is_utf8 = true;

    // Everything written to the terminal, and how much.
    std::string output;
    bool keep_output = false;
    std::size_t bytes = 0;

    // The screen at the last flush or key read.
    ScreenSnapshot last;
    std::size_t next = 0;   // script entry being read
    std::size_t offset = 0; // bytes of it already read (0: not started)
    std::size_t keys_read = 0;

    long read_bytes(unsigned char *buffer, std::size_t n, int timeout_ms) override;
    void write_bytes(const char *data, std::size_t n) override;
    void size(int &c, int &r) override {
        c = columns;
        r = rows;
    }
    bool take_resized() override;
    bool utf8() override { return is_utf8; }

    bool resized = false;
};

// Key press texts for scripts.
namespace keys {
inline const std::string Esc = "\x1b", Enter = "\r", Backspace = "\x7f", Tab = "\t";
inline const std::string Up = "\x1b[A", Down = "\x1b[B", Right = "\x1b[C", Left = "\x1b[D";
inline const std::string Home = "\x1b[H", End = "\x1b[F", PgUp = "\x1b[5~", PgDn = "\x1b[6~";
inline const std::string Ins = "\x1b[2~", Del = "\x1b[3~";
inline const std::string F2 = "\x1bOQ", F3 = "\x1bOR", F4 = "\x1bOS";
inline const std::string CtrlHome = "\x1b[1;5H", CtrlEnd = "\x1b[1;5F", CtrlR = "\x12";
inline const std::string AltC = "\x1b"
                                "c";
} // namespace keys

} // namespace tvx
