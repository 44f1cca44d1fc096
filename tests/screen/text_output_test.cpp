/*
 * Checks the drawing of frames, filled areas and text by reading the cells back from video memory.
 * The fixture starts a new program before each test and fills the grid with a pattern, so a test
 * either compares with a copy taken before drawing or first covers the grid with marks and
 * compares a picture. Coordinates are zero-based, column before row, and a colour pair becomes the
 * attribute foreground + 16 * background. Drawing past an edge has to be cut there, because the
 * grid is one run of cells in which column 80 is column 0 of the next row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/cp437.h"
#include "screen/screen_fixture.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"

namespace tvx::test {
namespace {

using TextOutput = ScreenTest;

// The letters pick single or double lines in either case, and another code such as 176 or '*' is
// used as it is. The last case shows that the corners follow the horizontal code: '*' with '|'
// gives '|' only for the sides.
TEST_F(TextOutput, FrameCharacterSets) {
    struct Case {
        int horizontal, vertical;
        std::string expected; // top-left, horizontal, top-right, vertical, bottom-right, -left
    };
    // clang-format off
    const Case cases[] = {
        {'D', 'D', "╔═╗║╝╚"},
        {'d', 's', "╒═╕│╛╘"},
        {'S', 'd', "╓─╖║╜╙"},
        {'s', 'S', "┌─┐│┘└"},
        {0x100 | 'D', 0x200 | 'D', "╔═╗║╝╚"}, // only the low byte counts
        {176, 176, "░░░░░░"},
        {'*', '|', "***|**"},
    };
    // clang-format on
    for (const Case &k : cases) {
        const unsigned char *set = frame_chars(k.horizontal, k.vertical);
        std::string shown;
        for (int i = 0; i < 6; ++i)
            shown += cp437_utf8(set[i]);
        EXPECT_EQ(shown, k.expected) << k.horizontal << "/" << k.vertical;
    }
}

// Foreground 15 on background 4 gives 15 + 16 * 4 = 0x4F, the 'm' of the legend. The picture takes
// in one cell more on each side than the frame, so it shows the marks left both inside and around
// it.
TEST_F(TextOutput, FrameSingleOverDoubleLeavesTheInside) {
    fill_marks();
    Grid before = grid_copy();
    EXPECT_EQ(draw_frame(2, 1, 8, 4, 's', 'd', 15, 4), 0);
    // clang-format off
    EXPECT_TRUE(screen_shows(grid_copy(), {1, 0, 9, 5}, {
        "·········",
        "·╓─────╖·",
        "·║·····║·",
        "·║·····║·",
        "·╙─────╜·",
        "·········",
    }, {
        "xxxxxxxxx",
        "xmmmmmmmx",
        "xmxxxxxmx",
        "xmxxxxxmx",
        "xmmmmmmmx",
        "xxxxxxxxx",
    }, PairLetters));
    // clang-format on
    EXPECT_EQ(changes_outside(before, 2, 1, 8, 4), 0);
}

TEST_F(TextOutput, ShadeFrameAllAround) {
    fill_marks();
    draw_frame(2, 1, 8, 4, 176, 176, 0, 3);
    // clang-format off
    EXPECT_TRUE(screen_shows(grid_copy(), {2, 1, 8, 4}, {
        "░░░░░░░",
        "░·····░",
        "░·····░",
        "░░░░░░░",
    }, {
        "sssssss",
        "sxxxxxs",
        "sxxxxxs",
        "sssssss",
    }, PairLetters));
    // clang-format on
}

TEST_F(TextOutput, FillArea) {
    fill_marks();
    Grid before = grid_copy();
    // The bounds are inclusive: columns 2-6 and rows 1-3 make 15 cells, in attribute 7 + 16 * 1 =
    // 0x17, the legend's 'b'.
    fill_area(2, 1, 6, 3, 7, 1, ' ');
    // clang-format off
    const std::vector<std::string> filled = {
        "·······",
        "·     ·",
        "·     ·",
        "·     ·",
        "·······",
    };
    const std::vector<std::string> colours = {
        "xxxxxxx",
        "xbbbbbx",
        "xbbbbbx",
        "xbbbbbx",
        "xxxxxxx",
    };
    // clang-format on
    EXPECT_TRUE(screen_shows(grid_copy(), {1, 0, 7, 4}, filled, colours, PairLetters));
    EXPECT_EQ(changes_outside(before, 2, 1, 6, 3), 0);
    // One column narrower than nothing fills nothing.
    fill_area(5, 5, 4, 6, 7, 1, 'x');
    // The earlier rectangle still bounds the check, so a cell written by the second call in rows
    // 5-6 would be counted.
    EXPECT_EQ(changes_outside(before, 2, 1, 6, 3), 0);
}

TEST_F(TextOutput, PutText) {
    Grid before = grid_copy();
    put_text(20, 11, 15, 4, "ABC");
    EXPECT_EQ(grid_cell(20, 11), 0x4F41);
    EXPECT_EQ(grid_cell(21, 11), 0x4F42);
    EXPECT_EQ(grid_cell(22, 11), 0x4F43);
    EXPECT_EQ(changes_outside(before, 20, 11, 22, 11), 0);
    put_text(0, 0, 15, 4, "");
    EXPECT_EQ(changes_outside(before, 20, 11, 22, 11), 0);
    // Column -1 asks for centred text: ten characters start at (80 - 10) / 2 = 35. Other negative
    // columns are plain positions left of the grid, as the -3 in the edge test shows.
    put_text(-1, 5, 7, 0, "0123456789");
    EXPECT_EQ(grid_text(35, 5, 10), "0123456789");
    EXPECT_NE(grid_ch(34, 5), '0');
}

TEST_F(TextOutput, AttributeIsCutToEightBits) {
    put_text(0, 0, 120, 0, "a"); // the menu highlight passes the whole attribute as fg
    EXPECT_EQ(grid_attr(0, 0), 120);
    put_text(0, 0, 15, 20, "a");
    // 15 + 16 * 20 is 335 = 0x14F, of which the cell keeps 0x4F; the character beside it must not
    // be disturbed by the ninth bit.
    EXPECT_EQ(grid_attr(0, 0), (15 + 16 * 20) & 0xFF);
}

TEST_F(TextOutput, PutTextfFormats) {
    struct Case {
        std::string shown;
        std::string expected;
    };
    put_textf(0, 1, 7, 0, "%3hd", static_cast<short>(7));
    put_textf(0, 2, 7, 0, "%-4hd|", static_cast<short>(12));
    put_textf(0, 3, 7, 0, "%02d/%02d/%02d", 3, 7, 95);
    put_textf(0, 4, 7, 0, "%-12s|", "AB.C");
    put_textf(0, 5, 7, 0, "%-8ld|", 123456L);
    const Case cases[] = {
        {grid_text(0, 1, 3), "  7"},       {grid_text(0, 2, 5), "12  |"},
        {grid_text(0, 3, 8), "03/07/95"},  {grid_text(0, 4, 13), "AB.C        |"},
        {grid_text(0, 5, 9), "123456  |"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(k.shown, k.expected);
    EXPECT_EQ(grid_attr(2, 1), 0x07);
}

TEST_F(TextOutput, TextAndAreasAreCutAtTheGridEdge) {
    Grid before = grid_copy();
    put_text(76, 3, 7, 0, "abcdefgh");
    EXPECT_EQ(grid_text(76, 3, 4), "abcd");
    EXPECT_EQ(grid_cell(0, 4), before[4 * 80]); // not run on into the next row
    // The letters at columns -3 to -1 are dropped and "def" lands in columns 0-2. Uncut, the 'c'
    // would fall on column 79 of row 5, which is the cell compared below.
    put_text(-3, 6, 7, 0, "abcdef");
    EXPECT_EQ(grid_text(0, 6, 3), "def");
    EXPECT_EQ(grid_cell(79, 5), before[5 * 80 + 79]);
    put_text(78, 24, 7, 0, "xyz");
    put_text(0, 25, 7, 0, "below");
    draw_frame(70, 20, 85, 30, 'd', 'd', 7, 0);
    EXPECT_EQ(grid_ch(70, 20), 201);
    // Column 79 holds the horizontal line and not a corner, since the right edge at column 85 is
    // cut off and not moved inwards. The same goes for the bottom edge at row 30, so row 24 still
    // shows the side.
    EXPECT_EQ(grid_ch(79, 20), 205);
    EXPECT_EQ(grid_ch(70, 24), 186);
    EXPECT_EQ(grid_cell(0, 21), before[21 * 80]);
    fill_area(-5, -5, 2, 1, 7, 0, '#');
    EXPECT_EQ(grid_cell(0, 0), 0x0723);
    EXPECT_EQ(grid_cell(2, 1), 0x0723);
    EXPECT_EQ(grid_cell(3, 1), before[1 * 80 + 3]);
    EXPECT_EQ(video_get_cursor_shape(), 0x0607); // nothing written past the grid
}

} // namespace
} // namespace tvx::test
