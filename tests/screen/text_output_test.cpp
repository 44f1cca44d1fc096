#include <gtest/gtest.h>

#include <string>

#include "screen/screen_fixture.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"

namespace tvx::test {
namespace {

using TextOutput = ScreenTest;

TEST_F(TextOutput, FrameCharacterSets) {
    struct Case {
        int horizontal, vertical;
        unsigned char expected[6];
    };
    const Case cases[] = {
        {'D', 'D', {201, 205, 187, 186, 188, 200}},
        {'d', 's', {213, 205, 184, 179, 190, 212}},
        {'S', 'd', {214, 196, 183, 186, 189, 211}},
        {'s', 'S', {218, 196, 191, 179, 217, 192}},
        {0x100 | 'D', 0x200 | 'D', {201, 205, 187, 186, 188, 200}}, // only the low byte counts
        {176, 176, {176, 176, 176, 176, 176, 176}},
        {'*', '|', {'*', '*', '*', '|', '*', '*'}},
    };
    for (const Case &k : cases) {
        const unsigned char *set = frame_chars(k.horizontal, k.vertical);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(set[i], k.expected[i]) << k.horizontal << "/" << k.vertical << " #" << i;
    }
}

TEST_F(TextOutput, FrameSingleOverDoubleLeavesTheInside) {
    Grid before = grid_copy();
    EXPECT_EQ(draw_frame(18, 9, 62, 14, 's', 'd', 15, 4), 0);
    EXPECT_EQ(grid_ch(18, 9), 214);
    EXPECT_EQ(grid_ch(62, 9), 183);
    EXPECT_EQ(grid_ch(18, 14), 211);
    EXPECT_EQ(grid_ch(62, 14), 189);
    for (int c = 19; c <= 61; ++c) {
        EXPECT_EQ(grid_ch(c, 9), 196);
        EXPECT_EQ(grid_ch(c, 14), 196);
    }
    for (int r = 10; r <= 13; ++r) {
        EXPECT_EQ(grid_ch(18, r), 186);
        EXPECT_EQ(grid_ch(62, r), 186);
    }
    for (int r = 9; r <= 14; ++r)
        for (int c = 18; c <= 62; ++c) {
            bool border = r == 9 || r == 14 || c == 18 || c == 62;
            if (border) {
                EXPECT_EQ(grid_attr(c, r), 0x4F) << c << "," << r;
            } else {
                EXPECT_EQ(grid_cell(c, r), before[r * 80 + c]) << c << "," << r;
            }
        }
    EXPECT_EQ(changes_outside(before, 18, 9, 62, 14), 0);
}

TEST_F(TextOutput, ShadeFrameAllAround) {
    draw_frame(18, 9, 62, 14, 176, 176, 0, 3);
    for (int r = 9; r <= 14; ++r)
        for (int c = 18; c <= 62; ++c)
            if (r == 9 || r == 14 || c == 18 || c == 62) {
                ASSERT_EQ(grid_cell(c, r), 0x30B0);
            }
}

TEST_F(TextOutput, FillArea) {
    Grid before = grid_copy();
    fill_area(34, 10, 46, 12, 7, 1, ' ');
    for (int r = 10; r <= 12; ++r)
        for (int c = 34; c <= 46; ++c)
            ASSERT_EQ(grid_cell(c, r), 0x1720);
    EXPECT_EQ(changes_outside(before, 34, 10, 46, 12), 0);
    // One column narrower than nothing fills nothing.
    fill_area(5, 5, 4, 6, 7, 1, 'x');
    EXPECT_EQ(changes_outside(before, 34, 10, 46, 12), 0);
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
    put_text(-1, 5, 7, 0, "0123456789");
    EXPECT_EQ(grid_text(35, 5, 10), "0123456789");
    EXPECT_NE(grid_ch(34, 5), '0');
}

TEST_F(TextOutput, AttributeIsCutToEightBits) {
    put_text(0, 0, 120, 0, "a"); // the menu highlight passes the whole attribute as fg
    EXPECT_EQ(grid_attr(0, 0), 120);
    put_text(0, 0, 15, 20, "a");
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
    put_text(-3, 6, 7, 0, "abcdef");
    EXPECT_EQ(grid_text(0, 6, 3), "def");
    EXPECT_EQ(grid_cell(79, 5), before[5 * 80 + 79]);
    put_text(78, 24, 7, 0, "xyz");
    put_text(0, 25, 7, 0, "below");
    draw_frame(70, 20, 85, 30, 'd', 'd', 7, 0);
    EXPECT_EQ(grid_ch(70, 20), 201);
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
