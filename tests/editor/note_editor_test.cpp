/*
 * Feeds scripted keys to run_editor and checks what they did to the note bytes, the edit view, the
 * cursor, the beeps and the screen. prepare must come first, since it starts the program and
 * builds the table; a test then sets notes and the cursor, and run draws the list and enters the
 * editor, which returns at the Esc that prepare adds. During the run a copy of the screen and the
 * view is kept before each key. Two tables of cases cover editing within a note and moving through
 * the list, and single tests cover drawing, saving and reloading.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/menu_bar.h"
#include "app/menu_dispatch.h"
#include "app/program.h"
#include "editor/list_view.h"
#include "editor/note_editor.h"
#include "platform/base/memory.h"
#include "platform/terminal/sound.h"
#include "platform/terminal/video.h"
#include "screen/video_setup.h"
#include "store/config_block.h"
#include "store/config_file.h"
#include "store/directory_state.h"
#include "store/edit_view.h"
#include "store/file_table.h"
#include "support/host_faults.h"
#include "support/screen_picture.h"
#include "support/test_support.h"

namespace tvx {
namespace {

namespace k = tvx::keys;

// Colours chosen so that every pair gives its own attribute.
constexpr ColourPair Constant{.background = 1, .foreground = 15}; // 0x1F
// Kept below 8 so that the end-of-list test can add 8 for the bright form: 3 + 8 = 11.
constexpr ColourPair Border{.background = 1, .foreground = 3};    // 0x13
constexpr ColourPair Text{.background = 0, .foreground = 14};     // 0x0E
constexpr ColourPair Primary{.background = 1, .foreground = 10};  // 0x1A
// attribute_of takes the foreground first, the reverse of the order in the initialisers above.
// Primary gives 1 * 16 + 10 = 0x1A.
std::uint8_t attr(const ColourPair &c) {
    return attribute_of(c.foreground, c.background);
}

using Grid = std::array<std::uint16_t, VideoCells>;

// The state just before one key is read. Key i therefore acts between frames[i] and frames[i + 1],
// and frames[0] shows the screen on entry. Grid and view are copies, so later keys do not alter
// them.
struct Frame {
    Grid grid;
    EditViewState view;
    std::size_t beeps;
};

// Columns and rows count from 0 in a grid 80 cells wide. The character is the low byte of the
// cell, its attribute the high byte.
std::uint8_t ch(const Grid &g, int column, int row) {
    return g[row * 80 + column] & 0xFF;
}
std::uint8_t at(const Grid &g, int column, int row) {
    return g[row * 80 + column] >> 8;
}
// Gives code page bytes, not UTF-8, so line-drawing characters have to be compared by their byte
// values.
std::string text(const Grid &g, int column, int row, int length) {
    std::string s;
    for (int i = 0; i < length; ++i)
        s += static_cast<char>(ch(g, column + i, row));
    return s;
}
Grid grid_now() {
    Grid g;
    // Needs the video memory to exist, that is, a successful prepare; sizeof g counts bytes, two
    // for each cell.
    std::memcpy(g.data(), video_memory(), sizeof g);
    return g;
}

// Record i is F000.TXT, F001.TXT ...; name_of is its name field.
std::string dos_name_of(std::size_t i) {
    // Three digits keep the name in a fixed shape for records below 1000, and name_of relies on
    // that when it takes the first four characters.
    char name[32];
    std::snprintf(name, sizeof name, "F%03zu.TXT", i);
    return name;
}
std::string name_of(std::size_t i) {
    // The name field gives the base name 8 columns and the extension 4 with its dot, so record 0
    // reads "F000    .TXT", 12 characters.
    return dos_name_of(i).substr(0, 4) + "    .TXT";
}

// Notes fill their whole size with blanks and have no end mark, so expected texts are padded
// before comparing. resize also cuts a string that is longer than size.
std::string padded(std::string s, int size) {
    s.resize(static_cast<std::size_t>(size), ' ');
    return s;
}

// Position 9 gives "9   ": the number stands at the left, and the blanks after it wipe the digits
// of a longer one.
std::string counter(int position) {
    char s[8];
    std::snprintf(s, sizeof s, "%-4d", position);
    return s;
}

class NoteEditorTest : public ::testing::Test {
  protected:
    test::TempDir dir; // F2 and Alt-C work on the current directory
    HeadlessTerminal *term = nullptr;
    std::vector<Frame> frames; // frames[i]: before key i is read

    // Runs even when prepare stopped at a failed assertion, so the table and the configuration do
    // not carry over into the next test.
    void TearDown() override {
        release_file_table();
        release_config();
    }

    // A fresh program with the keys (an Esc is added) and a table of `entries` blank notes.
    void prepare(std::vector<std::string> keys, int note_size, std::size_t entries) {
        // Without a final Esc the editor would still be waiting for keys when the script ran out.
        keys.push_back(k::Esc);
        term = &test::fresh_program(keys);
        // The configuration must be in place before the colours are written through Config. A
        // failed ASSERT returns from prepare alone, not from the test, which is why callers wrap
        // prepare in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(default_config(), ConfigResult::Done);
        Config->ConstantColor = Constant;
        Config->BorderColor = Border;
        Config->TextColor = Text;
        Config->PrimaryWindowColor = Primary;
        // Comes after the colours are set, so that whatever is drawn from here on uses the test's
        // attributes.
        video_setup();
        ASSERT_NE(Video.grid, nullptr);
        ListView.RulersShown = 1;
        std::vector<test::TableEntry> table;
        for (std::size_t i = 0; i < entries; ++i)
            table.push_back({dos_name_of(i), ""});
        test::make_file_table(table, note_size);
    }

    void set_note(std::size_t record, const std::string &s) {
        // Overwrites just the first s.size() bytes: "ABC" on a blank 16-byte note leaves 13 blanks
        // behind it. A string longer than the note size would run on into the next record.
        std::memcpy(Files.note(record), s.data(), s.size());
    }
    std::string note(std::size_t record) const {
        // The length is passed explicitly because the note has no terminator and may hold control
        // characters.
        return std::string(reinterpret_cast<const char *>(Files.note(record)),
                           static_cast<std::size_t>(Files.NoteSize));
    }

    // Puts the edit cursor somewhere, keeping the column in step with the position.
    void place(std::size_t top, int row, int position, int scroll = 0) {
        EditView.TopRecord = top;
        EditView.CursorRow = row;
        EditView.NotePosition = position;
        EditView.ScrollOffset = scroll;
        // The first note cell is column 17 and positions count from 1. Position 59 unscrolled and
        // position 100 scrolled by 41 both land on column 75, the right edge of the window.
        EditView.CursorColumn = 17 + position - 1 - scroll;
    }

    // Draws the list, then runs the editor over the script.
    void run(const std::function<void()> &after_draw = {}) {
        draw_list();
        // Runs between drawing and editing, so a mark placed on the screen here survives until the
        // editor itself draws over it.
        if (after_draw) after_draw();
        // The callback runs before each key is handed over, so the frame holds the finished result
        // of the previous key.
        term->on_key_read = [this](std::size_t, const ScreenSnapshot &) {
            frames.push_back({grid_now(), EditView, sound_beeps().size()});
        };
        run_editor();
    }

    // The view, its column and the terminal cursor describe one place and must agree after any
    // key. The terminal counts from 1 and the list starts at screen row 3, hence + 1 for the
    // column and + 4 for the row.
    void expect_cursor_in_step() const {
        EXPECT_EQ(EditView.CursorColumn, 17 + EditView.NotePosition - 1 - EditView.ScrollOffset);
        EXPECT_EQ(video_cursor_column1(), EditView.CursorColumn + 1);
        EXPECT_EQ(video_cursor_row1(), EditView.CursorRow + 4);
    }
};

// ---- Typing and editing inside one note ----

struct EditCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char *name;
    int note_size;
    std::string note; // the current record's note before the keys
    int insert;
    // A position one past the note size stands for the place after the end, which a 16-character
    // note has and one of 59 or more does not.
    int position, scroll;
    std::vector<std::string> keys;
    std::string expect_note;
    int expect_position, expect_scroll;
    // The pitches in order: 900 when an insert finds no room, 100 for the other refusals and
    // limits. An empty list demands silence.
    std::vector<int> expect_beeps;
};

// Defined above the table because the table copies it while being initialised, and that happens in
// order of definition within a source file.
const std::string full16 = "ABCDEFGHIJKLMNOP";
const std::string gap15 = "ABCDEFGHIJKLMN P"; // full but for the second-last cell

// Typing at position 16 of 16 moves to 17, where further characters are refused. In a 59-character
// note the last character is stored, but the cursor stays and 100 sounds. In a longer note, typing
// at the window's right edge scrolls: position 59 becomes 60, scroll 0 becomes 1 and the column
// stays 75. Backspace blanks the cell to the left and closes no gap, in insert mode too; Del pulls
// the rest left and blanks the last cell. End shows the final 59 characters, so 100 gives scroll
// 41.
const EditCase edit_cases[] = {
    {"OverwriteAtTwo", 16, "ABC", 0, 2, 0, {"X"}, "AXC", 3, 0, {}},
    {"InsertAtTwo", 16, "ABC", 1, 2, 0, {"X"}, "AXBC", 3, 0, {}},
    {"InsertWithFullNoteRefused", 16, full16, 1, 2, 0, {"X"}, full16, 2, 0, {900}},
    // Whether there is room is the note's last cell alone, not the one before it.
    {"InsertWithLastCellTakenRefused", 16, gap15, 1, 2, 0, {"X"}, gap15, 2, 0, {900}},
    {"InsertWithOnlyLastCellFree",
     16,
     full16.substr(0, 15),
     1,
     2,
     0,
     {"X"},
     "AXBCDEFGHIJKLMNO",
     3,
     0,
     {}},
    {"InsertAtLastPosition", 16, "ABC", 1, 16, 0, {"X"}, padded("ABC", 15) + "X", 17, 0, {}},
    {"InsertAfterEndRefused", 16, "ABC", 1, 17, 0, {"X"}, "ABC", 17, 0, {100}},
    {"TypeLastOfShortNote", 16, "ABC", 0, 16, 0, {"Z"}, padded("ABC", 15) + "Z", 17, 0, {}},
    {"AfterEndTypeAndRightBeep",
     16,
     "",
     0,
     16,
     0,
     {"Z", "Q", k::Right},
     padded("", 15) + "Z",
     17,
     0,
     {100, 100}},
    {"AfterEndEndGoesBack", 16, "", 0, 16, 0, {"Z", k::End}, padded("", 15) + "Z", 16, 0, {}},
    {"AfterEndDeleteNothing",
     16,
     "ABC",
     0,
     16,
     0,
     {"Z", k::Del},
     padded("ABC", 15) + "Z",
     17,
     0,
     {}},
    {"Note59TypeAtLast", 59, "", 0, 59, 0, {"Z"}, padded("", 58) + "Z", 59, 0, {100}},
    {"Note59RightAtLastNoBeep", 59, "", 0, 59, 0, {k::Right}, "", 59, 0, {}},
    {"Note100TypeAtEdgeScrolls", 100, "", 0, 59, 0, {"Z"}, padded("", 58) + "Z", 60, 1, {}},
    {"Note100TypeAtLast", 100, "", 0, 100, 41, {"Z"}, padded("", 99) + "Z", 100, 41, {100}},
    {"Note100RightAtEdgeScrolls", 100, "", 0, 59, 0, {k::Right}, "", 60, 1, {}},
    {"Note100RightAtLast", 100, "", 0, 100, 41, {k::Right}, "", 100, 41, {}},
    {"Note100End", 100, "", 0, 10, 0, {k::End}, "", 100, 41, {}},
    {"Note100EndThenHome", 100, "", 0, 10, 0, {k::End, k::Home}, "", 1, 0, {}},
    {"EndOnLastRefused", 16, "", 0, 16, 0, {k::End}, "", 16, 0, {100}},
    {"Note16End", 16, "", 0, 3, 0, {k::End}, "", 16, 0, {}},
    {"BackspaceAtOne", 16, "ABC", 0, 1, 0, {k::Backspace}, "ABC", 1, 0, {100}},
    {"BackspaceAtFive", 16, "ABCDEFG", 0, 5, 0, {k::Backspace}, "ABC EFG", 4, 0, {}},
    {"CtrlHIsBackspace", 16, "ABCDEFG", 0, 5, 0, {"\x08"}, "ABC EFG", 4, 0, {}},
    {"BackspaceInInsertModeKeepsGap", 16, "ABCDEFG", 1, 5, 0, {k::Backspace}, "ABC EFG", 4, 0, {}},
    {"BackspaceScrolledWindow",
     100,
     padded("", 40) + "YQ",
     0,
     42,
     41,
     {k::Backspace},
     padded("", 41) + "Q",
     41,
     40,
     {}},
    {"DeleteAtOne", 16, "ABC", 0, 1, 0, {k::Del}, "BC", 1, 0, {}},
    {"DeleteFullNoteBlanksLast", 16, full16, 0, 1, 0, {k::Del}, full16.substr(1), 1, 0, {}},
    {"DeleteAtLast", 16, full16, 0, 16, 0, {k::Del}, full16.substr(0, 15), 16, 0, {}},
    {"LeftAtOne", 16, "", 0, 1, 0, {k::Left}, "", 1, 0, {100}},
    {"LeftScrolledWindow", 100, "", 0, 42, 41, {k::Left}, "", 41, 40, {}},
    {"RightInside", 16, "", 0, 3, 0, {k::Right, k::Right}, "", 5, 0, {}},
    {"HomeFromScrolled", 100, "", 0, 80, 41, {k::Home}, "", 1, 0, {}},
    // Letters with the numbers of extended keys' scan codes are typed, not acted on.
    {"LettersSharingScanCodes",
     16,
     "",
     0,
     1,
     0,
     {"H", "K", "M", "P", "G", "O", "R", "S", "."},
     "HKMPGORS.",
     10,
     0,
     {}},
    {"TabAndHighCodesStored",
     16,
     "",
     0,
     1,
     0,
     {k::Tab, "\xC3\xA9", "\x01"},
     "\x09\x82\x01",
     4,
     0,
     {}},
    // A character the code page lacks (the euro sign) is refused.
    {"CharacterNotInCodePageRefused", 16, "AB", 0, 2, 0, {"\xe2\x82\xac"}, "AB", 2, 0, {100}},
};

// googletest finds this by the argument's type, so it must stay in the namespace of EditCase.
// Failures then show the case's name instead of its bytes.
void PrintTo(const EditCase &c, std::ostream *os) {
    *os << c.name;
}

class EditKeys : public NoteEditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditKeys, NoteCursorAndCounter) {
    const EditCase &c = GetParam();
    // Three records, so that the one after the edited note can be checked for stray writes.
    ASSERT_NO_FATAL_FAILURE(prepare(c.keys, c.note_size, 3));
    set_note(0, padded(c.note, c.note_size));
    EditView.InsertMode = c.insert;
    // The view is set after prepare, which starts the program afresh.
    place(0, 0, c.position, c.scroll);
    run();
    EXPECT_EQ(note(0), padded(c.expect_note, c.note_size));
    EXPECT_EQ(EditView.NotePosition, c.expect_position);
    EXPECT_EQ(EditView.ScrollOffset, c.expect_scroll);
    expect_cursor_in_step();
    // Compares the whole sequence, so a missing beep, an extra one and a wrong pitch all fail.
    EXPECT_EQ(sound_beeps(), c.expect_beeps);
    // The next record is untouched.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(Files.record(1)), NameFieldSize + 1),
              name_of(1) + '\0');
    // With the name field and its zero byte checked above, this shows that shifting the note on
    // insert or delete stopped at its last byte.
    EXPECT_EQ(note(1), padded("", c.note_size));
    const Grid g = grid_now();
    // The counter shows the position in the note, not the screen column: 17 after the end of a
    // 16-character note, 100 in a scrolled one.
    EXPECT_EQ(text(g, 75, 2, 4), counter(c.expect_position));
    EXPECT_EQ(at(g, 75, 2), attr(Constant));
}

// The generator names each test after its case, so a single case can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, EditKeys, ::testing::ValuesIn(edit_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Moving through the list ----

struct NavCase {
    const char *name;
    std::size_t entries;
    // The current record is top + row, with row from 0 to 18 in the 19-row window.
    std::size_t top;
    int row, position;
    std::vector<std::string> keys;
    std::size_t expect_top;
    int expect_row, expect_position;
    std::vector<int> expect_beeps;
};

// Up and Down move the cursor row first and scroll the list at the window's edge; they keep the
// position, while Enter goes to position 1. PgDn from the top row moves on by 18 records, so one
// row stays in view, and does nothing, silently, when fewer than 18 follow. From row 5 of a list
// at 2 it makes record 7 the top. PgUp goes back 18 from the current record and stops at 0: 25
// gives 7. Ctrl-End refuses when the files fit in 19 rows; with 30 files it gives top 11, row 18,
// the last record.
const NavCase nav_cases[] = {
    {"UpOnFirstRecord", 30, 0, 0, 4, {k::Up}, 0, 0, 4, {100}},
    {"UpInside", 30, 0, 3, 4, {k::Up}, 0, 2, 4, {}},
    {"UpScrollsList", 30, 5, 0, 4, {k::Up}, 4, 0, 4, {}},
    {"DownInsideKeepsPosition", 30, 0, 3, 7, {k::Down}, 0, 4, 7, {}},
    {"DownScrollsList", 30, 0, 18, 7, {k::Down}, 1, 18, 7, {}},
    {"DownOnLast", 5, 0, 4, 7, {k::Down}, 0, 4, 7, {100}},
    {"DownOnLastOfFullScreen", 30, 11, 18, 7, {k::Down}, 11, 18, 7, {100}},
    {"EnterNextLineFirstColumn", 30, 0, 3, 7, {k::Enter}, 0, 4, 1, {}},
    {"EnterScrollsList", 30, 0, 18, 7, {k::Enter}, 1, 18, 1, {}},
    {"EnterOnLast", 5, 0, 4, 7, {k::Enter}, 0, 4, 7, {100}},
    // LF is Enter (a keypad Enter sends it), never a character in the note.
    {"LineFeedIsEnter", 30, 0, 3, 7, {"\n"}, 0, 4, 1, {}},
    {"PgDnTenFollowing", 11, 0, 0, 7, {k::PgDn}, 0, 0, 7, {}},
    {"PgDnSeventeenFollowing", 18, 0, 0, 7, {k::PgDn}, 0, 0, 7, {}},
    {"PgDnEighteenFollowing", 19, 0, 0, 7, {k::PgDn}, 18, 0, 7, {}},
    {"PgDnFromLowerRow", 30, 2, 5, 7, {k::PgDn}, 7, 0, 7, {}},
    {"PgDnTwice", 60, 0, 0, 7, {k::PgDn, k::PgDn}, 36, 0, 7, {}},
    {"PgUpFromRecordFive", 30, 0, 5, 7, {k::PgUp}, 0, 0, 7, {}},
    {"PgUpFromRecordEighteen", 30, 10, 8, 7, {k::PgUp}, 0, 0, 7, {}},
    {"PgUpFromRecordTwentyFive", 30, 20, 5, 7, {k::PgUp}, 7, 0, 7, {}},
    {"CtrlEndNineteenFiles", 19, 0, 3, 7, {k::CtrlEnd}, 0, 3, 7, {100}},
    {"CtrlEndThirtyFiles", 30, 0, 3, 7, {k::CtrlEnd}, 11, 18, 1, {}},
    {"CtrlHome", 30, 11, 18, 7, {k::CtrlHome}, 0, 0, 1, {}},
};

void PrintTo(const NavCase &c, std::ostream *os) {
    *os << c.name;
}

class NavKeys : public NoteEditorTest, public ::testing::WithParamInterface<NavCase> {};

TEST_P(NavKeys, RecordAndPosition) {
    const NavCase &c = GetParam();
    // A 16-character note fits in the window, so no move through the list may change ScrollOffset,
    // as checked below.
    ASSERT_NO_FATAL_FAILURE(prepare(c.keys, 16, c.entries));
    place(c.top, c.row, c.position);
    run();
    EXPECT_EQ(EditView.TopRecord, c.expect_top);
    EXPECT_EQ(EditView.CursorRow, c.expect_row);
    EXPECT_EQ(EditView.NotePosition, c.expect_position);
    EXPECT_EQ(EditView.ScrollOffset, 0);
    // Also catches a move that changed the record but left the terminal cursor on the old row.
    expect_cursor_in_step();
    EXPECT_EQ(sound_beeps(), c.expect_beeps);
    // The list shows the window from TopRecord.
    EXPECT_EQ(text(grid_now(), 2, 3, 12), name_of(c.expect_top));
}

INSTANTIATE_TEST_SUITE_P(Cases, NavKeys, ::testing::ValuesIn(nav_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- The screen ----

TEST_F(NoteEditorTest, TypingWritesOneListCellAndTheLabel) {
    ASSERT_NO_FATAL_FAILURE(prepare({"x", k::Right, k::Left, k::Down, k::Up}, 16, 3));
    set_note(0, "ABC");
    // A mark in the list area that only a redraw would remove.
    run([] { video_memory()[10 * 80 + 40] = 0x4F00 | 'S'; });
    // Guards the references to frames[0] and frames[1] below; the vector no longer grows once run
    // has returned.
    ASSERT_GE(frames.size(), 2u);
    const Grid &before = frames[0].grid, &after = frames[1].grid;
    int changed = 0;
    for (int row = 2; row <= 22; ++row)
        for (int column = 0; column < 80; ++column) {
            // Columns 75 to 79 of row 2 hold the position counter, which changes with the position
            // and would blur the count of list cells.
            if (row == 2 && column >= 75) continue; // the counter
            if (before[row * 80 + column] != after[row * 80 + column]) ++changed;
        }
    // One changed cell from ruler to ruler proves that a typed character is drawn by itself and
    // the list is not redrawn.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(ch(after, 17, 3), 'x');
    EXPECT_EQ(at(after, 17, 3), attr(Text));
    EXPECT_EQ(text(after, 66, 23, 8), "Esc-Exit");
    EXPECT_EQ(at(after, 66, 23), attr(Constant));
    EXPECT_EQ(text(after, 75, 2, 4), "2   ");
    // Position 2 in an unscrolled window: 17 + 2 - 1 = 18.
    EXPECT_EQ(frames[1].view.CursorColumn, 18);
    // Moves inside the window do not redraw either.
    EXPECT_EQ(grid_now()[10 * 80 + 40], 0x4F00 | 'S');
    EXPECT_EQ(note(0), padded("xBC", 16));
}

// Three records end at row 5, so the mark at row 10 can be wiped just by a redraw of the whole
// list. Home does that even when the cursor is already at position 1.
TEST_F(NoteEditorTest, RedrawKeysRepaintTheList) {
    ASSERT_NO_FATAL_FAILURE(prepare({k::Home}, 16, 3));
    run([] { video_memory()[10 * 80 + 40] = 0x4F00 | 'S'; });
    EXPECT_NE(grid_now()[10 * 80 + 40], 0x4F00 | 'S');
}

TEST_F(NoteEditorTest, CounterDrawnBeforeAndAfterEveryKey) {
    ASSERT_NO_FATAL_FAILURE(prepare({k::Right}, 16, 3));
    place(0, 0, 9);
    // Five filler cells show how far each drawing of the counter reaches.
    run([] { std::fill_n(video_memory() + 2 * 80 + 75, 5, 0x7000 | '#'); });
    const Grid &first = frames[0].grid;
    // The drawing on entry covers three cells in BorderColor, so the filler in the fourth
    // survives.
    EXPECT_EQ(text(first, 75, 2, 4), "9  #");
    EXPECT_EQ(at(first, 75, 2), attr(Border));
    // After a key the counter takes four cells in ConstantColor; column 79 still holds the filler.
    EXPECT_EQ(text(frames[1].grid, 75, 2, 5), "10  #");
    EXPECT_EQ(at(frames[1].grid, 78, 2), attr(Constant));
}

TEST_F(NoteEditorTest, TypingAtTheEdgeScrollsRowsAndRulers) {
    ASSERT_NO_FATAL_FAILURE(prepare({"Z"}, 100, 3));
    std::string a, b;
    for (int i = 0; i < 100; ++i) {
        // Upper case in one record and lower case in the other tell the rows apart, and the
        // running alphabet shows by how much each has scrolled.
        a += static_cast<char>('A' + i % 26);
        b += static_cast<char>('a' + i % 26);
    }
    set_note(0, a);
    set_note(1, b);
    place(0, 0, 59);
    run();
    const Grid g = grid_now();
    EXPECT_EQ(ch(g, 17, 3), 'B');
    // The typed character was position 59; with scroll 1 it now shows at 17 + 59 - 1 - 1 = 74. The
    // note had a 'G' there before.
    EXPECT_EQ(ch(g, 74, 3), 'Z');
    // The row without the cursor has scrolled as well, so the rows and the rulers stay in line.
    EXPECT_EQ(ch(g, 17, 4), 'b');
    // The ruler below the cursor shows its position, 60: "6" at column 75.
    EXPECT_EQ(ch(g, 75, 22), '6');
    // Column 70 is position 70 - 17 + 1 + 1 = 55, a '+' on the ruler.
    EXPECT_EQ(ch(g, 70, 22), '+');
    EXPECT_EQ(text(g, 75, 2, 4), "60  ");
    EXPECT_EQ(video_cursor_column1(), 76);
}

TEST_F(NoteEditorTest, EndOfListMarkerUntilTheNextKey) {
    for (const std::string &key : {k::Down, k::Enter}) {
        // Both keys run within one test, so the frames of the first must be dropped or the count
        // below would be wrong.
        frames.clear();
        ASSERT_NO_FATAL_FAILURE(prepare({key, "x"}, 16, 3));
        place(0, 2, 1);
        run();
        // One frame each before the refused key, before "x" and before Esc; the marker belongs in
        // the second and must be gone in the third.
        ASSERT_EQ(frames.size(), 3u);
        // The marker in BorderColor made bright, on the frame line until the next key.
        const test::Legend legend = {
            {'p', attr(Primary)},
            {'h', attribute_of(Border.foreground + 8, Border.background)},
        };
        // The range takes in two cells of the frame line on each side of the 13-cell marker, to
        // show that they keep their colour.
        EXPECT_TRUE(test::screen_shows(frames[1].grid, {31, 23, 47, 23}, {"══ End Of List ══"},
                                       {"pphhhhhhhhhhhhhpp"}, legend))
            << key;
        EXPECT_TRUE(test::screen_shows(frames[2].grid, {31, 23, 47, 23}, {"═════════════════"},
                                       {"ppppppppppppppppp"}, legend))
            << key;
        EXPECT_EQ(sound_beeps(), std::vector<int>{100});
        // The refused key left the cursor at position 1 of the last record, and the key that
        // clears the marker is still typed into the note.
        EXPECT_EQ(note(2), padded("x", 16));
    }
}

TEST_F(NoteEditorTest, UpOnFirstRecordShowsNoMarker) {
    ASSERT_NO_FATAL_FAILURE(prepare({k::Up}, 16, 3));
    run();
    // Refusing to move up sounds the same beep as the end of the list, but the marker is kept for
    // the lower end.
    EXPECT_TRUE(test::screen_shows(frames[1].grid, {31, 23, 47, 23}, {"═════════════════"}));
    EXPECT_EQ(sound_beeps(), std::vector<int>{100});
}

TEST_F(NoteEditorTest, InsertIndicatorToggles) {
    ASSERT_NO_FATAL_FAILURE(prepare({k::Ins, k::Ins}, 16, 3));
    run();
    EXPECT_EQ(text(frames[1].grid, 3, 23, 8), " INSERT ");
    EXPECT_EQ(at(frames[1].grid, 3, 23), attr(Constant));
    EXPECT_EQ(frames[1].view.InsertMode, 1);
    const Grid g = grid_now();
    // Switching insert mode off redraws the frame line over the indicator; \xCD is its double
    // horizontal line in the code page.
    EXPECT_EQ(text(g, 3, 23, 8), std::string(8, '\xCD'));
    EXPECT_EQ(at(g, 10, 23), attr(Primary));
    EXPECT_EQ(EditView.InsertMode, 0);
}

TEST_F(NoteEditorTest, EscLeavesForTheMenuBar) {
    ASSERT_NO_FATAL_FAILURE(prepare({"a"}, 16, 3));
    // prepare has already added the Esc, so this key lies behind it in the script.
    term->script.push_back("b"); // after the Esc: never read
    run();
    // One frame for "a" and one for Esc; a third would mean that the editor had read on after Esc.
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_EQ(note(0), padded("a", 16));
    EXPECT_FALSE(video_cursor_visible());
    const Grid g = grid_now();
    EXPECT_EQ(at(g, 3, 0), HighlightAttribute);
    EXPECT_EQ(text(g, 3, 0, 4), "File");
    // The same place reads "Esc-Exit" while editing, so the label changes with the side that has
    // the keyboard.
    EXPECT_EQ(text(g, 66, 23, 8), "Esc-Edit");
    EXPECT_EQ(text(g, 75, 2, 4), "2   ");
    // The view survives until the editor is entered again.
    EXPECT_EQ(EditView.NotePosition, 2);
}

TEST_F(NoteEditorTest, EmptyTable) {
    ASSERT_NO_FATAL_FAILURE(
        prepare({"a", k::Right, k::Up, k::Down, k::PgUp, k::PgDn, k::End, k::Enter, k::CtrlEnd,
                 k::Left, k::Backspace, k::Del, k::Home, k::CtrlHome, k::Ins, k::CtrlR},
                16, 0));
    run();
    // Parentheses make this eleven beeps of 100; braces would make a list of the two numbers 11
    // and 100. Some of the sixteen keys are silent.
    EXPECT_EQ(sound_beeps(), std::vector<int>(11, 100));
    EXPECT_EQ(EditView.TopRecord, 0u);
    EXPECT_EQ(EditView.CursorRow, 0);
    // With no record to work on, the editing and moving keys must leave the view at its start.
    EXPECT_EQ(EditView.NotePosition, 1);
    expect_cursor_in_step();
    // Insert mode and the rulers do not depend on a record, so Ins and Ctrl-R work on an empty
    // list too.
    EXPECT_EQ(EditView.InsertMode, 1);
    EXPECT_EQ(ListView.RulersShown, 0);
    EXPECT_TRUE(test::screen_shows(grid_now(), {2, 3, 78, 21},
                                   std::vector<std::string>(19, std::string(77, ' '))));
}

TEST_F(NoteEditorTest, F2SavesEveryRecordWithoutRedraw) {
    ASSERT_NO_FATAL_FAILURE(prepare({k::F2}, 16, 3));
    set_note(1, "HELLO");
    run([] { video_memory()[10 * 80 + 40] = 0x4F00 | 'S'; });
    ASSERT_TRUE(dir.exists("TAMRO###.DB"));
    const std::string db = dir.read("TAMRO###.DB");
    // Two bytes at the start, then 29 for each record: the 12-character name field, a zero byte
    // and the 16-byte note. Three records give 2 + 87 = 89.
    ASSERT_EQ(db.size(), 2u + 3 * 29);
    EXPECT_EQ(db[0], 16);
    EXPECT_EQ(db.substr(2 + 29, 12), name_of(1));
    // Record 1 starts at 2 + 29 = 31 and its note 13 bytes later, at 44. The trailing blanks are
    // stored too.
    EXPECT_EQ(db.substr(2 + 29 + 13, 16), padded("HELLO", 16));
    // The mark placed after drawing is still there, so saving left the list on the screen alone.
    EXPECT_EQ(grid_now()[10 * 80 + 40], 0x4F00 | 'S');
}

TEST_F(NoteEditorTest, AltCReloadsAndResetsTheView) {
    dir.write("ONE.TXT", "1");
    dir.write("TWO.TXT", "2");
    ASSERT_NO_FATAL_FAILURE(prepare({k::Down, k::Right, "x", k::AltC}, 16, 30));
    // Set after prepare has started the program, so that the reload lists the directory holding
    // the two files just written.
    Directory.CurrentPath = dir.path;
    place(4, 3, 5);
    run();
    EXPECT_EQ(Files.EntryCount, 2u);
    // The table of 30 is replaced, not merged: the "x" typed before the reload was not saved and
    // is gone.
    EXPECT_EQ(note(0), padded("", 16));
    EXPECT_EQ(note(1), padded("", 16));
    // The old view pointed at record 8, which a table of two does not have, so the reload must go
    // back to the first record and position.
    EXPECT_EQ(EditView.TopRecord, 0u);
    EXPECT_EQ(EditView.CursorRow, 0);
    EXPECT_EQ(EditView.NotePosition, 1);
    expect_cursor_in_step();
    EXPECT_EQ(text(grid_now(), 2, 3, 12), "ONE     .TXT");
}

} // namespace
} // namespace tvx
