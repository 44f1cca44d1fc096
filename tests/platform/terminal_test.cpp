#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/base/cp437.h"
#include "platform/base/utf8.h"
#include "platform/terminal_fixture.h"
#include "support/host_faults.h"
#include "support/terminal_emulator.h"

namespace tvx::test {
namespace {

struct TerminalOutput : TerminalFixture {
    Emulator screen;
    std::string send() {
        std::string out = flush();
        screen.feed(out);
        EXPECT_EQ(screen.error, "");
        return out;
    }
    void expect_shown() {
        std::string why;
        EXPECT_TRUE(screen.shows_grid(why)) << why;
    }
    static void fill_screen(unsigned seed) {
        std::mt19937 rng(seed);
        for (int i = 0; i < VideoCells; ++i) {
            auto cell = static_cast<std::uint16_t>(rng());
            video_memory()[i] = cell == 0x0720 ? 0x0721 : cell; // no blank in the start colours
        }
    }
};

TEST_F(TerminalOutput, PcColoursBecomeAnsiWithRedAndBlueSwapped) {
    struct Case {
        std::uint8_t attr;
        const char *sgr;
    } cases[] = {
        {0x07, "\x1b[0;37;40m"},   {0x1E, "\x1b[0;93;44m"},   {0x4F, "\x1b[0;97;41m"},
        {0x61, "\x1b[0;34;43m"},   {0x30, "\x1b[0;30;46m"},   {0x25, "\x1b[0;35;42m"},
        {0x9C, "\x1b[0;5;91;44m"}, {0xF8, "\x1b[0;5;90;47m"}, // background 8-15: blink
    };
    for (const Case &c : cases) {
        SetUp();
        video_clear_default(); // the terminal's own colours: the next cell sends all of its SGR
        send();
        put(0, 0, 'X', c.attr);
        EXPECT_EQ(send(), std::string(c.sgr) + "X\x1b[1;1H") << int(c.attr);
    }
    // Later changes send only what changed, blink switched on and off by itself.
    put(1, 0, 'Y', 0xF8);
    put(2, 0, 'Z', 0xF0);
    put(3, 0, 'W', 0x70);
    EXPECT_EQ(send(), "\x1b[1;2HY\x1b[30mZ\x1b[25mW\x1b[1;1H");
    expect_shown();
}

TEST_F(TerminalOutput, OneChangedCellSendsAFewBytes) {
    fill_screen(1);
    send();
    expect_shown();
    std::size_t before = term.bytes;
    EXPECT_GT(before, 4000u);
    put(40, 12, 'A', 0x1F);
    std::string out = send();
    EXPECT_LE(out.size(), 30u);
    EXPECT_NE(out.find('A'), std::string::npos);
    EXPECT_EQ(term.bytes, before + out.size());
    expect_shown();
    EXPECT_EQ(flush(), ""); // nothing changed: nothing sent
    // Adjacent cells in one colour: one cursor move, one colour.
    put(10, 5, 'a', 0x2A);
    put(11, 5, 'b', 0x2A);
    put(12, 5, 'c', 0x2A);
    EXPECT_EQ(send(), "\x1b[6;11H\x1b[92;42mabc\x1b[1;1H");
}

TEST_F(TerminalOutput, EveryCodeGoesOutAsItsGlyph) {
    for (bool utf8 : {true, false}) {
        SetUp();
        term.is_utf8 = utf8;
        for (int i = 0; i < VideoCells; ++i)
            video_memory()[i] = static_cast<std::uint16_t>(((i * 7) & 0xFF) << 8 | (i & 0xFF));
        std::string out = send(); // fails on any control character outside a sequence
        if (utf8) {
            expect_shown();
        } else {
            for (unsigned char c : out)
                EXPECT_LT(c, 0x80);
            // Line drawing through the ACS set, the rest as ASCII.
            Cp437Fallback h = cp437_fallback(0xCD), e = cp437_fallback(0x82);
            EXPECT_TRUE(h.acs);
            EXPECT_EQ(h.ch, 'q');
            EXPECT_EQ(screen.cells[0xCD].ch, 0xAC5000 + U'q');
            EXPECT_FALSE(e.acs);
            EXPECT_EQ(screen.cells[0x82].ch, U'e');
            EXPECT_FALSE(screen.acs); // left in the ASCII set
        }
        EXPECT_EQ(screen.cells[0].ch, U' ');     // 0x00 is a blank
        EXPECT_NE(screen.cells[0x1B].ch, 0x1Bu); // ESC shows as its glyph
    }
}

TEST_F(TerminalOutput, RandomChangesKeepTheTerminalInStep) {
    std::mt19937 rng(7);
    fill_screen(2);
    send();
    for (int round = 0; round < 50; ++round) {
        int changes = static_cast<int>(rng() % 40);
        for (int k = 0; k < changes; ++k)
            video_memory()[rng() % VideoCells] = static_cast<std::uint16_t>(rng());
        video_set_cursor_position(static_cast<int>(rng() % 82), static_cast<int>(rng() % 26));
        if (round % 7 == 0) video_set_cursor_shape(0x20, 0);
        if (round % 7 == 3) video_set_cursor_shape(6, 7);
        send();
        expect_shown();
        bool visible = video_cursor_visible() && video_cursor_column1() >= 1 &&
                       video_cursor_column1() <= 80 && video_cursor_row1() >= 1 &&
                       video_cursor_row1() <= 25;
        EXPECT_EQ(screen.cursor_shown, visible);
        if (visible) {
            EXPECT_EQ(screen.x, video_cursor_column1() - 1);
            EXPECT_EQ(screen.y, video_cursor_row1() - 1);
        }
    }
}

TEST_F(TerminalOutput, ClearTakesTheTerminalsOwnColours) {
    fill_screen(3);
    send();
    video_invalidate(); // a repaint asked for before the clear is part of it
    video_clear_default();
    put(5, 5, 'x', 0x07); // drawn after the clear: real PC colours
    std::string out = send();
    EXPECT_EQ(out.substr(0, 8), "\x1b[0m\x1b[2J");
    EXPECT_LT(out.size(), 40u); // the blanks are not sent one by one
    EXPECT_EQ(screen.cells[0].fg, -1);
    EXPECT_EQ(screen.cells[5 * 80 + 5].fg, 7);
    expect_shown();
    // A repaint sends every cell in its PC colours, blanks too.
    video_invalidate();
    out = send();
    EXPECT_GT(out.size(), 2000u);
    EXPECT_EQ(screen.cells[0].bg, 0);
    EXPECT_EQ(screen.cells[0].fg, 7);
}

TEST_F(TerminalOutput, RepaintAndResizeSendEverything) {
    fill_screen(4);
    send();
    screen.cells.fill({});
    video_invalidate();
    send();
    expect_shown();
    screen.cells.fill({});
    term.resized = true;
    send();
    expect_shown();
}

TEST_F(TerminalOutput, SmallWindowShowsANoticeThatFitsItAndTakesNoKeys) {
    fill_screen(5);
    term.columns = 100;
    term.rows = 40;
    send();
    expect_shown(); // a larger terminal: the screen at its top-left
    struct Case {
        int columns, rows;
        std::vector<std::string> lines;
    } cases[] = {
        {79,
         40,
         {"TAMROVEX Plus needs a window of at least 80 x 24 - please enlarge it, or press",
          "q to save the notes and quit"}},
        {80,
         23,
         {"TAMROVEX Plus needs a window of at least 80 x 24 - please enlarge it, or press q",
          "to save the notes and quit"}},
        {30,
         10,
         {"TAMROVEX Plus needs a window", "of at least 80 x 24 - please",
          "enlarge it, or press q to save", "the notes and quit"}},
        {6, 2, {"TAMROV", "EX"}}, // a word wider than the window is cut
    };
    for (const Case &c : cases) {
        term.columns = c.columns;
        term.rows = c.rows;
        term.resized = true;
        send();
        for (int row = 0; row < Emulator::Height; ++row) {
            std::string shown;
            for (int column = 0; column < Emulator::Width; ++column)
                shown += static_cast<char>(screen.cells[row * Emulator::Width + column].ch);
            shown.erase(shown.find_last_not_of(' ') + 1);
            EXPECT_EQ(shown, row < int(c.lines.size()) ? c.lines[row] : "") << c.columns;
        }
        EXPECT_FALSE(screen.cursor_shown);
    }
    put(0, 3, 'Z', 0x1F);
    EXPECT_EQ(send(), ""); // the grid stays off the terminal
    terminal_bell();
    EXPECT_EQ(send(), "\a");
    // Keys typed while the notice shows are typed blind: not taken, a bell each. Once the
    // window is large enough, the screen comes back and keys are taken again.
    term.script = {"k", keys::Up, "j"};
    term.on_key_read = [&](std::size_t key, const ScreenSnapshot &) {
        if (key != 1) return;
        term.columns = 80;
        term.rows = 25;
        term.resized = true;
    };
    term.output.clear();
    int bells = screen.bells;
    EXPECT_EQ(keyboard_read_word(), 0x246A);
    screen.feed(term.output);
    EXPECT_EQ(screen.bells - bells, 2);
    expect_shown();
    EXPECT_FALSE(terminal_termination_requested());
}

// The notice names q; it and Ctrl-C end the program as a confirmed Quit does (the loops see
// the end asked for, as after SIGTERM), any other key is typed blind.
TEST_F(TerminalOutput, QOrCtrlCUnderTheNoticeEndsTheProgram) {
    for (const std::string &key : {std::string("q"), std::string("Q"), std::string("\x03")}) {
        SetUp();
        term.next = term.offset = term.keys_read = 0;
        term.columns = 60;
        term.script = {"x", key, "y"};
        EXPECT_EQ(keyboard_read_word(), 0x011B) << key; // Esc: the program must end
        EXPECT_TRUE(terminal_termination_requested());
        EXPECT_EQ(term.keys_read, 2u);
    }
}

// 80 x 24: the grid's row 1 (the frame's top line) is folded away, every other row shown one
// higher from row 2 on; the cursor with its row. A resize to 25 rows shows all of it again.
TEST_F(TerminalOutput, TwentyFourRowsFoldTheSecondRowAway) {
    fill_screen(6);
    term.rows = 24;
    screen.rows = 24;
    video_set_cursor_position(18, 4); // 1-based: column 17, grid row 3
    send(); // the emulator of 24 rows fails on a cell sent past them
    EXPECT_FALSE(terminal_notice_shown());
    std::array<std::uint16_t, VideoCells> folded{};
    for (int row = 0; row < 24; ++row)
        for (int column = 0; column < 80; ++column)
            folded[row * 80 + column] = video_memory()[(row == 0 ? 0 : row + 1) * 80 + column];
    for (int column = 0; column < 80; ++column)
        folded[24 * 80 + column] = 0x0720;
    std::string why;
    EXPECT_TRUE(screen.shows(folded.data(), why)) << why;
    EXPECT_TRUE(screen.cursor_shown);
    EXPECT_EQ(screen.x, 17);
    EXPECT_EQ(screen.y, 2);
    // A change on the folded row sends nothing; one below it goes one row up.
    put(5, 1, 'A', 0x1F);
    EXPECT_EQ(send(), "");
    put(5, 24, 'B', 0x1F);
    EXPECT_NE(send().find("\x1b[24;6H"), std::string::npos);
    // The cursor on the folded row is hidden.
    video_set_cursor_position(3, 2);
    send();
    EXPECT_FALSE(screen.cursor_shown);
    // 25 rows again: the whole grid.
    term.rows = 25;
    screen.rows = 25;
    term.resized = true;
    send();
    expect_shown();
}

TEST_F(TerminalOutput, BellAndBeep) {
    send();
    terminal_bell();
    EXPECT_EQ(send(), "\a");
    EXPECT_EQ(flush(), ""); // rung once
    put(0, 0, 'b', 0x07);
    std::uint64_t t0 = clock_now_ms();
    sound_beep(700); // the bell goes out at once, with the screen, then the tone's wait
    screen.feed(term.output);
    EXPECT_EQ(screen.bells, 2);
    EXPECT_EQ(term.output.back(), '\a');
    EXPECT_NE(term.output.find('b'), std::string::npos);
    EXPECT_EQ(clock_now_ms() - t0, 100u);
    EXPECT_EQ(sound_beeps(), std::vector<int>{700});
}

} // namespace
} // namespace tvx::test
