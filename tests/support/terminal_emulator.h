#pragma once
// A small terminal for the tests: it takes just the sequences the program may send and fails
// on anything else, a raw control byte above all.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/cp437.h"
#include "platform/terminal/video.h"

namespace tvx::test {

inline constexpr int PcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A small terminal: just the sequences the program may send, and it fails on anything else.
struct Emulator {
    static constexpr int Width = 80, Height = 25;
    int rows = Height; // the window's rows: 24 for the folded screen
    struct Cell {
        char32_t ch = ' ';
        int fg = -1, bg = -1; // -1: the terminal's own colours
        bool blink = false;
    };
    std::array<Cell, Width * Height> cells{};
    int x = 0, y = 0, fg = -1, bg = -1;
    bool blink = false, acs = false, cursor_shown = true;
    int bells = 0;
    std::string error; // the first thing it did not understand

    void fail(const std::string &what) {
        if (error.empty()) error = what;
    }
    void put(char32_t ch) {
        if (x >= Width) x = 0, ++y; // autowrap
        if (y >= rows) return fail("wrote past the screen");
        cells[y * Width + x++] = {ch, fg, bg, blink};
    }
    void sgr(const std::string &params) {
        std::size_t i = 0;
        do {
            std::size_t j = params.find(';', i);
            int v = std::stoi(params.substr(i, j - i));
            if (v == 0)
                fg = bg = -1, blink = false;
            else if (v == 5)
                blink = true;
            else if (v == 25)
                blink = false;
            else if (v >= 30 && v <= 37)
                fg = v - 30;
            else if (v >= 90 && v <= 97)
                fg = v - 90 + 8;
            else if (v >= 40 && v <= 47)
                bg = v - 40;
            else
                fail("SGR " + params);
            i = j == std::string::npos ? j : j + 1;
        } while (i != std::string::npos);
    }
    void feed(const std::string &out) {
        const auto *b = reinterpret_cast<const unsigned char *>(out.data());
        for (std::size_t i = 0; i < out.size();) {
            if (b[i] == 0x1B && i + 2 < out.size() && b[i + 1] == '(') {
                acs = b[i + 2] == '0';
                i += 3;
            } else if (b[i] == 0x1B && i + 1 < out.size() && b[i + 1] == '[') {
                std::size_t j = i + 2;
                while (j < out.size() && (b[j] < 0x40 || b[j] > 0x7E))
                    ++j;
                std::string params(out, i + 2, j - i - 2);
                char final = j < out.size() ? out[j] : 0;
                if (final == 'm')
                    sgr(params);
                else if (final == 'J' && params == "2")
                    cells.fill(Cell{});
                else if (final == 'H' && params.empty())
                    x = y = 0;
                else if (final == 'H') {
                    std::size_t semi = params.find(';');
                    y = std::stoi(params.substr(0, semi)) - 1;
                    x = std::stoi(params.substr(semi + 1)) - 1;
                } else if (params == "?25" && (final == 'h' || final == 'l')) {
                    cursor_shown = final == 'h';
                } else if (params == "?1049" && (final == 'h' || final == 'l')) {
                    cells.fill(Cell{});
                } else {
                    fail("CSI " + params + final);
                }
                i = j + 1;
            } else if (b[i] == 0x07) {
                ++bells;
                ++i;
            } else {
                char32_t cp = 0;
                int len = utf8_decode(b + i, out.size() - i, cp);
                if (len <= 0) return fail("invalid UTF-8");
                if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return fail("control character");
                put(acs ? 0xAC5000 + cp : cp); // ACS characters are told apart by the marker
                i += static_cast<std::size_t>(len);
            }
        }
    }
    // The cell as the program's grid says it should look.
    static Cell expected(std::uint16_t cell) {
        int f = cell >> 8 & 15, g = cell >> 12 & 15;
        return {cp437_to_unicode(cell & 0xFF), f < 8 ? PcToAnsi[f] : 8 + PcToAnsi[f - 8],
                PcToAnsi[g & 7], g >= 8};
    }
    // What the terminal shows as PC cells, for screen pictures; a cell in the terminal's own
    // colours gets the attribute OwnColours.
    static constexpr std::uint8_t OwnColours = 0xFF;
    std::array<std::uint16_t, Width * Height> pc_cells() const {
        std::array<std::uint16_t, Width * Height> out{};
        for (int i = 0; i < Width * Height; ++i) {
            const Cell &c = cells[i];
            int code = unicode_to_cp437(c.ch);
            int attr = OwnColours;
            if (c.fg >= 0 && c.bg >= 0)
                attr = (c.fg < 8 ? PcToAnsi[c.fg] : 8 + PcToAnsi[c.fg - 8]) |
                       (PcToAnsi[c.bg] | (c.blink ? 8 : 0)) << 4;
            out[i] = static_cast<std::uint16_t>(attr << 8 | (code < 0 ? '?' : code));
        }
        return out;
    }
    bool shows_grid(std::string &why) const { return shows(video_memory(), why); }
    bool shows(const std::uint16_t *grid, std::string &why) const {
        for (int i = 0; i < Width * Height; ++i) {
            Cell want = expected(grid[i]), got = cells[i];
            // A blank in the start colours may still be the terminal's own blank.
            if (grid[i] == 0x0720 && got.ch == ' ' && got.fg < 0 && got.bg < 0) continue;
            if (got.ch != want.ch || got.fg != want.fg || got.bg != want.bg ||
                got.blink != want.blink) {
                why = "cell " + std::to_string(i % 80) + "," + std::to_string(i / 80);
                return false;
            }
        }
        return true;
    }
};

} // namespace tvx::test
