// The line input field, driven by keys: the buffer it leaves, its result, what it echoes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/edit_field.h"
#include "platform/terminal/sound.h"
#include "screen/screen_fixture.h"
#include "support/host_faults.h"

namespace tvx::test {
namespace {

using namespace keys;

struct FieldCase {
    const char *name;
    std::string initial; // the buffer before the call (zero-filled after it)
    // The cursor may stand at index maximum, one past the last character, but typing there is
    // refused with a beep. The buffer therefore needs maximum + 1 bytes.
    int maximum, position;
    std::vector<std::string> keys;
    // Esc gives -1 and keeps the typed text in the buffer. Enter gives 0 when the cursor stands at
    // index 0, even with text there ("AB" after two Lefts), and otherwise 1, even when the buffer
    // is empty.
    int result;
    // Built with an explicit length, because zero bytes are compared too. A space is stored as a
    // zero and typing goes on behind it: A, B, space, C, D leaves "AB\0CD\0".
    std::string buffer;  // the buffer's first bytes afterwards
    int cursor_position; // where the cursor ends, as a buffer index
    int refused;         // 200 Hz beeps
};

// clang-format off
const FieldCase Cases[] = {
    {"TypedNameAndEnter",         "",      12, 0, {"C", "O", "P", "Y", ".", "T", "X", "T", Enter}, 1, std::string("COPY.TXT\0", 9), 8, 0},
    {"EnterAtOnce",               "",      12, 0, {Enter},                                   0, std::string(4, '\0'), 0, 0},
    {"EscKeepsWhatWasTyped",      "",      12, 0, {"A", "B", Esc},                           -1, std::string("AB\0", 3), 2, 0},
    {"BackspaceStepsOntoTheLast", "",      12, 0, {"A", "B", "C", Backspace, Enter},         1, std::string("ABC\0", 4), 2, 0},
    {"SecondBackspaceCutsIt",     "",      12, 0, {"A", "B", "C", Backspace, Backspace, Enter}, 1, std::string("AB\0\0", 4), 1, 0},
    {"BackspaceAtTheStart",       "",      12, 0, {Backspace, Enter},                        0, std::string(2, '\0'), 0, 1},
    {"SpaceEndsTheText",          "",      12, 0, {"A", "B", " ", "C", "D", Enter},          1, std::string("AB\0CD\0", 6), 5, 0},
    {"ThirteenthCharIsRefused",   "",      12, 0, {"1","2","3","4","5","6","7","8","9","0","A","B","C"," ",Enter}, 1, std::string("1234567890AB\0", 13), 12, 2},
    {"LeftToTheStartGivesZero",   "",      12, 0, {"A", "B", Left, Left, Left, Enter},       0, std::string("AB\0", 3), 0, 1},
    {"RightPastTheText",          "",      3,  0, {Right, Right, Right, Right, "X", Enter},  1, std::string("\0\0\0\0", 4), 3, 2},
    {"OverTypeFromTheEnd",        "/HOME", 65, 5, {"/", "X", Enter},                          1, std::string("/HOME/X\0", 8), 7, 0},
    {"OverTypeInTheMiddle",       "ABCD",  12, 4, {Left, Left, "x", Enter},                   1, std::string("ABxD\0", 5), 3, 0},
    {"OtherExtendedKeysTypeNothing", "",   12, 0, {Up, Del, F2, Home, "A", Enter},            1, std::string("A\0", 2), 1, 4},
};
// clang-format on

struct EditField : ScreenTest, ::testing::WithParamInterface<FieldCase> {
    // Replaces the base SetUp, as each case starts the screen with its own keys.
    void SetUp() override {}
};

TEST_P(EditField, KeysLeaveTheBufferAndTheResult) {
    const FieldCase &c = GetParam();
    start(c.keys);
    ScreenSnapshot last;
    // Overwritten at every key read, so it ends as the screen on which the final Enter or Esc is
    // read. Those keys do not move the cursor, so this is its final position.
    term->on_key_read = [&](std::size_t, const ScreenSnapshot &s) { last = s; };
    cursor_on();
    std::vector<char> buffer(80, '\0');
    std::memcpy(buffer.data(), c.initial.data(), c.initial.size());
    constexpr int Column = 36, Row = 11;           // 1-based, as the copy prompt places it
    set_cursor_position(Column + c.position, Row); // the caller places the cursor
    // The column passed is that of the cursor, not of the field's first cell: with position 5 it
    // is 41, and the field still begins at 36.
    int result = edit_field(buffer.data(), c.maximum, Column + c.position, Row, c.position);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(std::string(buffer.data(), c.buffer.size()), c.buffer);
    int refused = 0;
    for (int f : sound_beeps())
        refused += f == 200;
    EXPECT_EQ(refused, c.refused);
    // The hardware cursor stands on the cell of the final position (0-based cells).
    EXPECT_EQ(last.cursor_column, Column - 1 + c.cursor_position);
    EXPECT_EQ(last.cursor_row, Row - 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditField, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The first Backspace steps from index 4 back onto the E and leaves it; the second erases the E
// and steps to index 2. Five cells are checked for four letters, because the fifth was under the
// cursor at the first Backspace.
TEST_F(ScreenTest, EditFieldEchoesInTheTextColourAndBlanksWhatItErases) {
    start({"N", "A", "M", "E", Backspace, Backspace, Enter});
    char buffer[13] = {};
    EXPECT_EQ(edit_field(buffer, 12, 36, 11, 0), 1);
    EXPECT_EQ(grid_text(35, 10, 5), "NAM  ");
    for (int column = 35; column <= 39; ++column)
        EXPECT_EQ(grid_attr(column, 10), TextAttr) << column;
    EXPECT_STREQ(buffer, "NAM");
}

} // namespace
} // namespace tvx::test
