/*
 * Draws the list into the video grid from a made-up file table and reads the cells back one by
 * one. A test fills the table, sets the shared EditView and ListView state, calls draw_list or
 * redraw_list, and then compares characters and attributes. Row 3 shows the record at TopRecord,
 * rows 3 to 21 hold the list, and rows 2 and 22 hold the rulers, which follow the same
 * ScrollOffset as the notes. Cells that the drawing must leave alone are compared with a copy
 * taken beforehand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editor/list_view.h"
#include "platform/terminal/sound.h"
#include "platform/terminal/video.h"
#include "screen/screen_fixture.h"
#include "screen/video_setup.h"
#include "store/edit_view.h"
#include "store/file_table.h"
#include "support/host_faults.h"

namespace tvx::test {
namespace {

// Starts with a fresh screen and the rulers switched on, and gives the table back after each test.
struct ListViewTest : ScreenTest {
    // count records named R0.TXT, R1.TXT ...; note byte i of record k is 'a' + (i + k) % 26.
    static void make_table(int note_size, std::size_t count) {
        std::vector<TableEntry> entries;
        for (std::size_t k = 0; k < count; ++k) {
            std::string note;
            // Neighbouring cells differ both along a row and down a column, so a view that is off
            // by one record or one character shows up. Record 2 begins with 'c'.
            for (int i = 0; i < note_size; ++i)
                note += static_cast<char>('a' + (i + k) % 26);
            entries.push_back({"R" + std::to_string(k) + ".TXT", note});
        }
        make_file_table(entries, note_size);
    }
    // Also called inside loops, where SetUp has run just once but each case needs an untouched
    // screen. RulersShown is set because draw_list leaves the rulers out when it is 0.
    void restart() {
        start();
        ListView.RulersShown = 1;
    }
    void SetUp() override { restart(); }
    void TearDown() override { release_file_table(); }
};

// Columns 2-78 of rows first to last are blanks in BorderColor.
::testing::AssertionResult rows_blank(int first, int last) {
    // first and last are both included, so rows 6 to 21 make 16 rows; columns 2 to 78 make 77
    // cells.
    const auto n = static_cast<std::size_t>(last - first + 1);
    return screen_shows(grid_copy(), {2, first, 78, last},
                        std::vector<std::string>(n, std::string(77, ' ')),
                        std::vector<std::string>(n, std::string(77, 'b')), PairLetters);
}

TEST(RulerText, NumbersEveryPosition) {
    ASSERT_EQ(std::strlen(RulerText), 255u);
    for (int i = 1; i <= 255; ++i) {
        // Positions count from 1 while the string is indexed from 0. Tens show their last digit
        // before the zero, so 50 gives '5', 100 gives '0' and 120 gives '2'.
        char expected = i % 10 == 5   ? '+'
                        : i % 10 == 0 ? static_cast<char>('0' + (i / 10) % 10)
                                      : '.';
        ASSERT_EQ(RulerText[i - 1], expected) << i;
    }
    EXPECT_EQ(std::string(RulerText, 20), "....+....1....+....2");
}

TEST_F(ListViewTest, RowLayoutByNoteSize) {
    struct Case {
        int note_size, scroll;
        int width;         // cells of the note window
        int left_triangle; // column of character 17
        bool column_78;    // written (a blank) only with the widest window
    };
    // The window starts at column 17 and is as wide as the note, up to 59 cells. One blank follows
    // it, then the left triangle at 17 + width + 1: 34 for width 16 and 77 for width 59. A
    // 100-character note scrolled by 41 shows its last 59 characters. Width 58 tests the step just
    // below the limit, width 1 the smallest note.
    const Case cases[] = {
        {16, 0, 16, 34, false}, {59, 0, 59, 77, true}, {100, 41, 59, 77, true},
        {58, 0, 58, 76, false}, {1, 0, 1, 19, false},
    };
    for (const Case &k : cases) {
        restart();
        make_table(k.note_size, 30);
        EditView.TopRecord = 2;
        EditView.ScrollOffset = k.scroll;
        Grid before = grid_copy();
        draw_list();
        for (int row = 3; row <= 21; ++row) {
            // Row 3 shows record 2 and row 21 record 20; with 30 records no row is left blank.
            std::size_t index = 2 + (row - 3);
            std::uint8_t field[NameFieldSize];
            make_name_field(("R" + std::to_string(index) + ".TXT").c_str(), field);
            for (int i = 0; i < NameFieldSize; ++i) {
                ASSERT_EQ(grid_ch(2 + i, row), field[i]) << k.note_size << " row " << row;
                ASSERT_EQ(grid_attr(2 + i, row), TextAttr);
            }
            // The gaps between the fields belong to the screen behind the list, so these columns
            // must still hold what was there before.
            for (int c : {0, 1, 14, 16, 79})
                ASSERT_EQ(grid_cell(c, row), before[row * 80 + c]) << c;
            // A cell is attribute in the high byte and character in the low byte; << binds tighter
            // than |, so no parentheses are needed.
            ASSERT_EQ(grid_cell(15, row), ConstantAttr << 8 | 16);
            for (int i = 0; i < k.width; ++i) {
                // With scroll 41 the first cell of record 2 is (41 + 0 + 2) % 26 = 17, an 'r'.
                char expected = static_cast<char>('a' + (k.scroll + i + index) % 26);
                ASSERT_EQ(grid_cell(17 + i, row), TextAttr << 8 | expected)
                    << k.note_size << " " << i;
            }
            ASSERT_EQ(grid_cell(17 + k.width, row), BorderAttr << 8 | ' ');
            ASSERT_EQ(grid_cell(k.left_triangle, row), ConstantAttr << 8 | 17);
            // After the triangle the row is blanked up to column 77, which wipes a wider note
            // drawn earlier. For width 59 the triangle is itself in column 77 and the loop does
            // nothing.
            for (int c = k.left_triangle + 1; c <= 77; ++c)
                ASSERT_EQ(grid_cell(c, row), BorderAttr << 8 | ' ') << k.note_size << " " << c;
            if (k.column_78) {
                ASSERT_EQ(grid_cell(78, row), BorderAttr << 8 | ' ');
            } else {
                ASSERT_EQ(grid_cell(78, row), before[row * 80 + 78]);
            }
        }
        // The rulers start with the character above the first note cell shown.
        EXPECT_EQ(grid_text(17, 2, 59), std::string(RulerText + k.scroll, 59));
        // The rulers are 59 cells wide whatever the note size, so a note of one character still
        // has a full ruler above and below.
        EXPECT_EQ(grid_text(17, 22, 59), std::string(RulerText + k.scroll, 59));
        EXPECT_EQ(grid_attr(17, 2), ConstantAttr);
        EXPECT_EQ(grid_cell(16, 2), before[2 * 80 + 16]);
        // Column 76 lies just past the ruler's last cell, 17 + 58 = 75.
        EXPECT_EQ(grid_cell(76, 22), before[22 * 80 + 76]);
    }
}

TEST_F(ListViewTest, ScrolledRulerShowsThePositionOfTheNoteCharacter) {
    make_table(100, 3);
    EditView.ScrollOffset = 41;
    draw_list();
    // The first cell is position 42, so the '+' of 45 comes fourth and the '5' of 50 ninth.
    EXPECT_EQ(grid_text(17, 2, 19), "...+....5....+....6");
    EXPECT_EQ(grid_ch(17, 3), 'a' + 41 % 26); // note character 42
    // Column 75 is the 59th cell: 42 + 58 = 100, the last character of the note, so nothing beyond
    // the note is shown.
    EXPECT_EQ(grid_ch(75, 3), 'a' + 99 % 26); // note character 100
}

TEST_F(ListViewTest, RowsBelowTheLastRecordAreBlank) {
    make_table(16, 5);
    EditView.TopRecord = 2;
    draw_list();
    EXPECT_EQ(grid_text(2, 3, 6), "R2    ");
    EXPECT_EQ(grid_text(2, 5, 6), "R4    ");
    // Records 2, 3 and 4 take rows 3 to 5. The rest is blanked right across, triangles included,
    // so rows of a longer list cannot remain.
    EXPECT_TRUE(rows_blank(6, 21));
}

TEST_F(ListViewTest, EmptyTableBlanksEveryRowAndKeepsTheRulers) {
    for (std::size_t count : {0u, 1u}) {
        restart();
        make_table(16, count);
        if (count == 1) { // a count but no table at all
            release_file_table();
            // A count without a table must be treated as an empty list; drawing by the count alone
            // would read a record that is not there.
            Files.EntryCount = 1;
        }
        draw_list();
        EXPECT_TRUE(rows_blank(3, 21)) << count;
        EXPECT_EQ(grid_text(17, 2, 20), "....+....1....+....2");
        EXPECT_EQ(grid_text(17, 22, 20), "....+....1....+....2");
    }
}

TEST_F(ListViewTest, ZeroNameBytesShowAsEmptyCells) {
    // A name without an extension leaves zero bytes in its 12-byte field. They reach the screen as
    // character 0 in TextColor and are not turned into blanks.
    make_file_table({{"README", ""}}, 16);
    draw_list();
    EXPECT_TRUE(screen_shows(grid_copy(), {2, 3, 13, 3}, {"README␀␀␀␀␀␀"}, {std::string(12, 't')},
                             PairLetters));
}

TEST_F(ListViewTest, ToggleRulersTwice) {
    make_table(16, 3);
    draw_list();
    Grid shown = grid_copy();
    toggle_rulers();
    EXPECT_EQ(ListView.RulersShown, 0);
    // The rulers' cells are blanks in BorderColor; the cells beside them are as they were.
    const std::string blank(59, ' '), border(59, 'b');
    for (int row : {2, 22}) {
        EXPECT_TRUE(screen_shows(grid_copy(), {17, row, 75, row}, {blank}, {border}, PairLetters));
        // Columns 16 and 76 touch the ruler on either side, so an erase that is one cell too wide
        // is caught here.
        for (int c : {0, 16, 76, 79})
            EXPECT_EQ(grid_cell(c, row), shown[row * 80 + c]);
    }
    // Hidden rulers stay hidden through a redraw.
    draw_list();
    EXPECT_EQ(grid_cell(17, 2), BorderAttr << 8 | ' ');
    toggle_rulers();
    EXPECT_EQ(ListView.RulersShown, 1);
    // Showing the rulers again must rebuild the whole screen exactly as first drawn, not just the
    // ruler rows.
    EXPECT_EQ(grid_copy(), shown);
}

TEST_F(ListViewTest, RedrawPutsTheCursorOnTheEditCell) {
    make_table(16, 30);
    EditView.CursorColumn = 20;
    EditView.CursorRow = 5;
    redraw_list();
    // The state counts from 0 and the video functions from 1, so column 20 becomes 21. CursorRow
    // counts list rows, which begin at screen row 3: 5 + 3 + 1 = 9.
    EXPECT_EQ(video_cursor_column1(), 21);
    EXPECT_EQ(video_cursor_row1(), 9);
}

TEST_F(ListViewTest, EndOfListMarker) {
    Grid before = grid_copy();
    show_end_of_list();
    // BorderColor's foreground made bright: 7 + 8 on 1.
    EXPECT_TRUE(screen_shows(grid_copy(), {33, 23, 45, 23}, {" End Of List "},
                             {std::string(13, 'h')}, {{'h', attribute_of(15, 1)}}));
    // The marker is 13 cells wide and lies on row 23, below the lower ruler; nothing around it may
    // change.
    EXPECT_EQ(changes_outside(before, 33, 23, 45, 23), 0);
    EXPECT_EQ(sound_beeps(), std::vector<int>{100});
}

} // namespace
} // namespace tvx::test
