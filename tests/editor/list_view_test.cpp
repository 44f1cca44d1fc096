#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/edit_view.h"
#include "editor/list_view.h"
#include "platform/sound.h"
#include "platform/video.h"
#include "screen/screen_fixture.h"
#include "screen/video_setup.h"
#include "store/file_table.h"

namespace tvx::test {
namespace {

// The name field of BASE.EXT: the base padded with blanks to 8, the full stop and the extension,
// NUL bytes after it; a name without extension is followed by NUL bytes.
void name_field(const std::string &base, const std::string &ext, std::uint8_t *field) {
    std::memset(field, 0, NameFieldSize);
    for (std::size_t i = 0; i < base.size(); ++i)
        field[i] = static_cast<std::uint8_t>(base[i]);
    if (ext.empty()) return;
    for (std::size_t i = base.size(); i < 8; ++i)
        field[i] = ' ';
    field[8] = '.';
    for (std::size_t i = 0; i < ext.size(); ++i)
        field[9 + i] = static_cast<std::uint8_t>(ext[i]);
}

struct ListViewTest : ScreenTest {
    std::vector<std::uint8_t> storage;

    // count records named R0.TXT, R1.TXT ...; note byte i of record k is 'a' + (i + k) % 26.
    void make_table(int note_size, std::size_t count) {
        int record_size = NoteOffset + note_size;
        storage.assign(static_cast<std::size_t>(record_size) * (count ? count : 1) * 2, 0);
        for (std::size_t k = 0; k < count; ++k) {
            std::uint8_t *r = storage.data() + k * record_size;
            name_field("R" + std::to_string(k), "TXT", r);
            for (int i = 0; i < note_size; ++i)
                r[NoteOffset + i] = static_cast<std::uint8_t>('a' + (i + k) % 26);
        }
        Files = FileTableState{};
        Files.storage = storage.data();
        Files.capacity = storage.size();
        Files.EntryCount = count;
        Files.RecordSize = record_size;
        Files.NoteSize = note_size;
        Files.table_size = count * record_size;
    }
    // The table's storage is the test's own: it is never handed to the store to release.
    void restart() {
        Files = FileTableState{};
        start();
        ListView.RulersShown = 1;
    }
    void SetUp() override { restart(); }
    void TearDown() override { Files = FileTableState{}; }
};

void expect_blank_row(int row) {
    for (int c = 2; c <= 78; ++c)
        ASSERT_EQ(grid_cell(c, row), BorderAttr << 8 | ' ') << c << "," << row;
}

TEST(RulerText, NumbersEveryPosition) {
    ASSERT_EQ(std::strlen(RulerText), 255u);
    for (int i = 1; i <= 255; ++i) {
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
            std::size_t index = 2 + (row - 3);
            std::uint8_t field[NameFieldSize];
            name_field("R" + std::to_string(index), "TXT", field);
            for (int i = 0; i < NameFieldSize; ++i) {
                ASSERT_EQ(grid_ch(2 + i, row), field[i]) << k.note_size << " row " << row;
                ASSERT_EQ(grid_attr(2 + i, row), TextAttr);
            }
            for (int c : {0, 1, 14, 16, 79})
                ASSERT_EQ(grid_cell(c, row), before[row * 80 + c]) << c;
            ASSERT_EQ(grid_cell(15, row), ConstantAttr << 8 | 16);
            for (int i = 0; i < k.width; ++i) {
                char expected = static_cast<char>('a' + (k.scroll + i + index) % 26);
                ASSERT_EQ(grid_cell(17 + i, row), TextAttr << 8 | expected)
                    << k.note_size << " " << i;
            }
            ASSERT_EQ(grid_cell(17 + k.width, row), BorderAttr << 8 | ' ');
            ASSERT_EQ(grid_cell(k.left_triangle, row), ConstantAttr << 8 | 17);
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
        EXPECT_EQ(grid_text(17, 22, 59), std::string(RulerText + k.scroll, 59));
        EXPECT_EQ(grid_attr(17, 2), ConstantAttr);
        EXPECT_EQ(grid_cell(16, 2), before[2 * 80 + 16]);
        EXPECT_EQ(grid_cell(76, 22), before[22 * 80 + 76]);
    }
}

TEST_F(ListViewTest, ScrolledRulerShowsThePositionOfTheNoteCharacter) {
    make_table(100, 3);
    EditView.ScrollOffset = 41;
    draw_list();
    EXPECT_EQ(grid_text(17, 2, 19), "...+....5....+....6");
    EXPECT_EQ(grid_ch(17, 3), 'a' + 41 % 26); // note character 42
    EXPECT_EQ(grid_ch(75, 3), 'a' + 99 % 26); // note character 100
}

TEST_F(ListViewTest, RowsBelowTheLastRecordAreBlank) {
    make_table(16, 5);
    EditView.TopRecord = 2;
    draw_list();
    EXPECT_EQ(grid_text(2, 3, 6), "R2    ");
    EXPECT_EQ(grid_text(2, 5, 6), "R4    ");
    for (int row = 6; row <= 21; ++row)
        expect_blank_row(row);
}

TEST_F(ListViewTest, EmptyTableBlanksEveryRowAndKeepsTheRulers) {
    for (std::size_t count : {0u, 1u}) {
        restart();
        make_table(16, count);
        if (count == 1) Files.storage = nullptr; // no table at all
        draw_list();
        for (int row = 3; row <= 21; ++row)
            expect_blank_row(row);
        EXPECT_EQ(grid_text(17, 2, 20), "....+....1....+....2");
        EXPECT_EQ(grid_text(17, 22, 20), "....+....1....+....2");
    }
}

TEST_F(ListViewTest, ZeroNameBytesShowAsEmptyCells) {
    make_table(16, 1);
    name_field("README", "", Files.record(0));
    draw_list();
    EXPECT_EQ(grid_text(2, 3, 6), "README");
    EXPECT_EQ(grid_cell(13, 3), TextAttr << 8 | 0);
    EXPECT_EQ(grid_attr(11, 3), TextAttr);
}

TEST_F(ListViewTest, ToggleRulersTwice) {
    make_table(16, 3);
    draw_list();
    Grid shown = grid_copy();
    toggle_rulers();
    EXPECT_EQ(ListView.RulersShown, 0);
    for (int row : {2, 22}) {
        for (int c = 17; c <= 75; ++c)
            ASSERT_EQ(grid_cell(c, row), BorderAttr << 8 | ' ');
        for (int c : {0, 16, 76, 79})
            EXPECT_EQ(grid_cell(c, row), shown[row * 80 + c]);
    }
    // Hidden rulers stay hidden through a redraw.
    draw_list();
    EXPECT_EQ(grid_cell(17, 2), BorderAttr << 8 | ' ');
    toggle_rulers();
    EXPECT_EQ(ListView.RulersShown, 1);
    EXPECT_EQ(grid_copy(), shown);
}

TEST_F(ListViewTest, RedrawPutsTheCursorOnTheEditCell) {
    make_table(16, 30);
    EditView.CursorColumn = 20;
    EditView.CursorRow = 5;
    redraw_list();
    EXPECT_EQ(video_cursor_column1(), 21);
    EXPECT_EQ(video_cursor_row1(), 9);
}

TEST_F(ListViewTest, EndOfListMarker) {
    Grid before = grid_copy();
    show_end_of_list();
    EXPECT_EQ(grid_text(33, 23, 13), " End Of List ");
    for (int c = 33; c <= 45; ++c)
        EXPECT_EQ(grid_attr(c, 23), 0x1F); // fg 7 + 8 on bg 1
    EXPECT_EQ(changes_outside(before, 33, 23, 45, 23), 0);
    EXPECT_EQ(sound_beeps(), std::vector<int>{100});
}

} // namespace
} // namespace tvx::test
