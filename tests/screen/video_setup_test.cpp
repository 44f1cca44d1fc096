/*
 * Checks the cursor's shape and position, the saving and restoring of screen areas, and clearing.
 * The cursor tests compare the shape the terminal reports with the two values kept in Video, the
 * current shape and the saved one, since hiding and showing depend on all three. The area tests
 * copy cells to a caller's buffer and back, with bounds given as top, bottom, left, right. Each
 * test starts from a new program with a patterned grid and the startup cursor shape 0x0607.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/terminal/video.h"
#include "screen/screen_fixture.h"
#include "screen/video_setup.h"

namespace tvx::test {
namespace {

using VideoSetup = ScreenTest;

TEST_F(VideoSetup, CursorOffTwiceKeepsTheFirstSavedShape) {
    // A shape packs the start line in the high byte and the end line in the low one, so 2 and 12
    // read back as 0x020C.
    set_cursor_shape(2, 12);
    cursor_off();
    EXPECT_FALSE(video_cursor_visible());
    EXPECT_EQ(video_get_cursor_shape(), 0x2100); // start line bit 5: hidden
    EXPECT_EQ(Video.cursor_shape, 0);
    EXPECT_EQ(Video.saved_shape, 0x020C);
    // The terminal now reports the hidden shape 0x2100. Saving that would make the next cursor_on
    // bring back a hidden cursor.
    cursor_off();
    EXPECT_EQ(Video.saved_shape, 0x020C);
    cursor_on();
    EXPECT_TRUE(video_cursor_visible());
    EXPECT_EQ(video_get_cursor_shape(), 0x020C);
    EXPECT_EQ(Video.cursor_shape, 0x020C);
    // The saved shape is kept for every later cursor_on.
    set_cursor_shape(0, 0);
    cursor_on();
    EXPECT_EQ(video_get_cursor_shape(), 0x020C);
}

TEST_F(VideoSetup, CursorOnBeforeAnyCursorOffTakesTheStartupLines) {
    set_cursor_shape(0, 0);
    cursor_on();
    EXPECT_EQ(video_get_cursor_shape(), 0x0607);
    EXPECT_TRUE(video_cursor_visible());
}

TEST_F(VideoSetup, CursorOffWhileTheShapeReadsZeroHidesNothing) {
    video_set_cursor_shape(0, 0); // set behind the layer's back
    cursor_off();
    EXPECT_EQ(Video.saved_shape, 0);
    EXPECT_EQ(video_get_cursor_shape(), 0x0000);
    // The direct call did not pass through Video, and cursor_off leaves the value there as well,
    // where a normal hide sets it to 0.
    EXPECT_EQ(Video.cursor_shape, 0x0607);
}

TEST_F(VideoSetup, CursorPositionIsOneBased) {
    set_cursor_position(18, 4);
    EXPECT_EQ(video_cursor_column1(), 18);
    EXPECT_EQ(video_cursor_row1(), 4);
}

TEST_F(VideoSetup, SaveAndRestoreAreaInRowOrder) {
    Grid before = grid_copy();
    // Rows 9-14 and columns 18-62 are 6 * 45 = 270 cells, packed without gaps: buffer[45] is
    // column 18 of row 10.
    std::vector<std::uint16_t> buffer(270, 0xDEAD);
    save_area(9, 14, 18, 62, buffer.data());
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 45; ++c)
            ASSERT_EQ(buffer[r * 45 + c], before[(9 + r) * 80 + 18 + c]) << r << "," << c;
    // Overwrites the saved area so that the restore has something to undo. Comparing the whole
    // grid afterwards also shows that nothing around it changed.
    for (int r = 9; r <= 14; ++r)
        for (int c = 18; c <= 62; ++c)
            video_memory()[r * 80 + c] = 0x4141;
    restore_area(9, 14, 18, 62, buffer.data());
    EXPECT_EQ(grid_copy(), before);
}

TEST_F(VideoSetup, SaveAreaBounds) {
    struct Case {
        int top, bottom, left, right;
        int copied;
    };
    const Case cases[] = {
        {5, 5, 7, 7, 1},   // one cell
        {5, 4, 7, 7, 0},   // bottom above top
        {5, 5, 7, 6, 0},   // right left of left
        {-1, -3, 0, 0, 0}, // signed comparison
    };
    for (const Case &k : cases) {
        // The filler value marks slots that were not written, so counting the others gives the
        // number of cells copied.
        std::vector<std::uint16_t> buffer(4, 0xDEAD);
        save_area(k.top, k.bottom, k.left, k.right, buffer.data());
        int copied = 0;
        for (std::uint16_t v : buffer)
            copied += v != 0xDEAD;
        EXPECT_EQ(copied, k.copied) << k.top << " " << k.bottom << " " << k.left << " " << k.right;
        if (k.copied) {
            EXPECT_EQ(buffer[0], grid_cell(k.left, k.top));
        }
    }
}

TEST_F(VideoSetup, AreasPastTheGridTouchOnlyCellsInside) {
    Grid before = grid_copy();
    // Columns 78-81 of rows 23-26: only (78..79, 23..24) exist.
    std::vector<std::uint16_t> buffer(16, 0xDEAD);
    save_area(23, 26, 78, 81, buffer.data());
    EXPECT_EQ(buffer[0], grid_cell(78, 23));
    EXPECT_EQ(buffer[1], grid_cell(79, 23));
    EXPECT_EQ(buffer[2], 0xDEAD);
    // The buffer keeps the row length asked for, 4, even though only two columns exist. Row 24
    // therefore starts at slot 4, and slots 2 and 8, for column 80 and row 25, stay unwritten.
    EXPECT_EQ(buffer[4], grid_cell(78, 24));
    EXPECT_EQ(buffer[8], 0xDEAD);
    std::vector<std::uint16_t> ones(16, 0x0101);
    restore_area(23, 26, 78, 81, ones.data());
    EXPECT_EQ(grid_cell(79, 24), 0x0101);
    // Column 80 of row 23 would be cell 23 * 80 + 80 = 1920, which is this one.
    EXPECT_EQ(grid_cell(0, 24), before[24 * 80]); // nothing wrapped into the next row
    EXPECT_EQ(video_get_cursor_shape(), 0x0607);  // nothing written past the grid
}

TEST_F(VideoSetup, ClearScreenBlanksInTheStartupAttribute) {
    set_cursor_position(10, 10);
    // Blank means a space (0x20) in attribute 0x07, and the cursor goes back to the top left,
    // which is 1,1 when counted from one.
    clear_screen();
    for (int i = 0; i < VideoCells; ++i)
        ASSERT_EQ(video_memory()[i], 0x0720);
    EXPECT_EQ(video_cursor_column1(), 1);
    EXPECT_EQ(video_cursor_row1(), 1);
}

} // namespace
} // namespace tvx::test
