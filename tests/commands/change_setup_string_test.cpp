// The " Enter Printer Setup String " box: its picture, and the codes the keys leave.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "commands/change_setup_string.h"
#include "dialogs/dialog_fixture.h"
#include "platform/base/memory.h"
#include "platform/terminal/terminal.h"
#include "store/config_block.h"

namespace tvx::test {
namespace {

using namespace keys;

// Drives the box with scripted keys and notes where the cursor stood as each key was read.
// cursor[i] is therefore the position before key i takes effect, the result of keys 0 to i - 1.
struct CodesBox : DialogTest {
    std::vector<std::pair<int, int>> cursor; // the cursor's cell at every key read

    // Wraps the key handler that start_with leaves in place. It has to be fetched after that call
    // and still be run first, or the fixture would no longer record its screen for each key.
    void open_with(std::vector<std::string> script) {
        start_with(std::move(script));
        auto record_grid = term->on_key_read;
        term->on_key_read = [this, record_grid](std::size_t i, const ScreenSnapshot &s) {
            record_grid(i, s);
            cursor.emplace_back(s.cursor_column, s.cursor_row);
        };
    }
    // A copy of all the codes in field order, so that one comparison also catches a change in a
    // field the test did not touch.
    static std::vector<int> codes() {
        return std::vector<int>(Config->PrinterCodes, Config->PrinterCodes + PrinterCodeCount);
    }
};

// The cell of the first column of code field i (0-8 On, 9-17 Off).
std::pair<int, int> field_cell(int i) {
    // Fields are six columns apart: three for the code, two brackets and a space. Field 17 is the
    // last Off code, at column 16 + 6 * 8 = 64, row 7.
    return {16 + 6 * (i % 9), i < 9 ? 6 : 7};
}

TEST_F(CodesBox, PictureWithBlankAndSetCodes) {
    open_with({Esc});
    // A short code, one that fills the field, a negative one and a zero, which shows as a digit,
    // while the fields left at 32 show blank. Field 17 proves the far end of the Off row.
    Config->PrinterCodes[0] = 27;
    Config->PrinterCodes[1] = 300;
    Config->PrinterCodes[2] = -1;
    Config->PrinterCodes[3] = 0;
    Config->PrinterCodes[17] = 7;
    Grid before = grid_copy();
    change_setup_string_command();
    ASSERT_EQ(at_key.size(), 1u);
    // clang-format off
    EXPECT_TRUE(screen_shows(at_key[0], {5, 5, 73, 8}, {
        "╒═════════════════════ Enter Printer Setup String ══════════════════╕",
        "│  On:    [27 ] [300] [-1 ] [0  ] [   ] [   ] [   ] [   ] [   ]     │",
        "│ Off:    [   ] [   ] [   ] [   ] [   ] [   ] [   ] [   ] [7  ]     │",
        "╘═══════════════════════════════════════════════════════════════════╛",
    }, {
        "bbbbbbbbbbbbbbbbbbbbbbccccccccccccccccccccccccccccbbbbbbbbbbbbbbbbbbb",
        "btccccctttctttctctttctctttctctttctctttctctttctctttctctttctctttctttttb",
        "btccccctttctttctctttctctttctctttctctttctctttctctttctctttctctttctttttb",
        "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    }, PairLetters));
    // clang-format on
    EXPECT_EQ(cursor[0], field_cell(0));
    // Esc: the codes as they were, the screen as it was, the cursor hidden.
    EXPECT_EQ(Config->PrinterCodes[0], 27);
    EXPECT_EQ(grid_copy(), before);
    // Flushed first, so that the last snapshot tells of the closed box and not of the key read
    // inside it.
    terminal_flush();
    EXPECT_FALSE(term->last.cursor_visible);
}

struct CodesCase {
    const char *name;
    std::vector<std::string> keys;           // an Esc ends each
    // The third digit of 300 does not move on by itself: the Enter after it does, so that case
    // ends in field 2.
    std::vector<std::pair<int, int>> stored; // field, code; every other field stays 32
    int last_field;                          // the field Esc was typed in
    int typed;                               // characters typed there before the Esc
};

// clang-format off
const CodesCase CodesCases[] = {
    {"TypedCodeAndEnterMovesOn",  {"2", "7", Enter, Esc},                         {{0, 27}},          1, 0},
    {"EnterAtTheStartKeepsIt",    {Enter, "9", Enter, Esc},                       {{1, 9}},           2, 0},
    {"TypedSpaceIsANulCode",      {" ", Enter, Esc},                              {{0, 0}},           1, 0},
    {"NoDigitsIsANulCode",        {"x", Enter, Esc},                              {{0, 0}},           1, 0},
    {"SignedAndOutOfRangeStored", {"-", "1", Enter, "3", "0", "0", Enter, Esc},   {{0, -1}, {1, 300}}, 2, 0},
    {"EscDiscardsTheFieldBeingTyped", {"1", Enter, "2", Enter, "3", Enter, "4", Enter, "5", Esc},
                                  {{0, 1}, {1, 2}, {2, 3}, {3, 4}},                                   4, 1},
};
// clang-format on

struct CodesEntry : CodesBox, ::testing::WithParamInterface<CodesCase> {};

TEST_P(CodesEntry, StoredCodes) {
    const CodesCase &c = GetParam();
    open_with(c.keys);
    change_setup_string_command();
    // Starting from 32 everywhere makes a code stored in the wrong field fail too.
    std::vector<int> expected(PrinterCodeCount, 32);
    for (auto [field, code] : c.stored)
        expected[field] = code;
    EXPECT_EQ(codes(), expected);
    auto [column, row] = field_cell(c.last_field);
    // The last position was recorded as Esc was read. For EscDiscardsTheFieldBeingTyped it is
    // field 4 plus one typed character: column 40 + 1, row 6.
    EXPECT_EQ(cursor.back(), std::make_pair(column + c.typed, row));
}

INSTANTIATE_TEST_SUITE_P(Cases, CodesEntry, ::testing::ValuesIn(CodesCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Right steps over the 2 of 27 and Enter then stores 32, a blank. Enter at the start of a field
// would have kept the code, and a typed space would have given 0.
TEST_F(CodesBox, ClearingACodeMovesAlongTheFieldWithoutTyping) {
    open_with({Right, Enter, Esc});
    Config->PrinterCodes[0] = 27;
    change_setup_string_command();
    EXPECT_EQ(Config->PrinterCodes[0], 32);
}

TEST_F(CodesBox, EighteenEntersComeBackToTheFirstOnCode) {
    std::vector<std::string> keys(18, Enter);
    keys.push_back(Esc);
    open_with(keys);
    change_setup_string_command();
    // Nine Enters have been taken when key 9 is read, and all eighteen when the closing Esc is.
    EXPECT_EQ(cursor[9], field_cell(9)); // from On code 9 to Off code 1
    EXPECT_EQ(cursor[18], field_cell(0));
    EXPECT_EQ(codes(), std::vector<int>(PrinterCodeCount, 32));
}

TEST_F(CodesBox, TypedOverAValueTheScreenShowsBothTheCodeIsWhatWasTyped) {
    open_with({"7", Enter, Esc});
    Config->PrinterCodes[0] = 27;
    change_setup_string_command();
    // The typed 7 replaces only the 2 of 27, so the old 7 stays visible beside it, yet the code
    // stored is 7 and not 77.
    EXPECT_EQ(cell_text(at_key[2], 16, 6, 3), "77 ");
    EXPECT_EQ(Config->PrinterCodes[0], 7);
}

TEST_F(CodesBox, NoMemoryForTheBoxDoesNothing) {
    open_with({Esc});
    Grid before = grid_copy();
    mem_fail_always(true);
    change_setup_string_command();
    mem_fail_always(false);
    // No key was read, so the box gave up before waiting for one and the Esc in the script was
    // never used.
    EXPECT_TRUE(at_key.empty());
    EXPECT_EQ(grid_copy(), before);
}

} // namespace
} // namespace tvx::test
