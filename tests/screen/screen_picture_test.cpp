// The tests' own screen pictures: a picture that does not match must fail, and say where.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/screen_picture.h"

namespace tvx::test {
namespace {

// Builds a grid that is blank (0x0720) apart from a 4 by 2 frame in its top left corner. Row 0 has
// attribute 0x1E and row 1 has 0x4F, so the first cell is 0x1E << 8 | 0xC9 = 0x1EC9. The zero code
// after the 'A' lets the tests tell a zero cell from a space.
Cells frame_at_top_left() {
    Cells cells;
    cells.fill(0x0720);
    const std::uint8_t codes[2][4] = {{0xC9, 0xCD, 0xCD, 0xBB}, {0xBA, 'A', 0, 0xBA}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            cells[r * 80 + c] = static_cast<std::uint16_t>((r ? 0x4F : 0x1E) << 8 | codes[r][c]);
    return cells;
}

TEST(ScreenPicture, MatchesGlyphsAndColours) {
    const Cells cells = frame_at_top_left();
    const Legend legend = {{'y', 0x1E}, {'w', 0x4F}};
    EXPECT_TRUE(screen_shows(cells, {0, 0, 3, 1}, {"╔══╗", "║A␀║"}, {"yyyy", "wwww"}, legend));
    // The first glyph belongs to the area's own corner, here column 1 of row 1. Without a colour
    // picture the attributes are not compared.
    EXPECT_TRUE(screen_shows(cells, {1, 1, 2, 1}, {"A␀"}));
    EXPECT_TRUE(screen_shows(cells, {0, 0, 3, 1}, {}, {"yyyy", "wwww"}, legend)); // colours only
    EXPECT_FALSE(screen_shows(cells, {0, 0, 3, 1}, {}, {"yyyy", "wwwy"}, legend));
}

TEST(ScreenPicture, FailsOnADifferenceAndShowsBothPictures) {
    const Cells cells = frame_at_top_left();
    const Legend legend = {{'y', 0x1E}, {'w', 0x4F}};
    // A space is not a zero cell.
    ::testing::AssertionResult text = screen_shows(cells, {0, 0, 3, 1}, {"╔══╗", "║A ║"});
    ASSERT_FALSE(text);
    std::string why = text.message();
    // '>' marks a row that differs, with the expected row to the left of the one found.
    EXPECT_NE(why.find(">  1  ║A ║   ║A␀║"), std::string::npos) << why;
    EXPECT_NE(why.find("   0  ╔══╗   ╔══╗"), std::string::npos) << why;
    EXPECT_NE(why.find("cell 2,1: expected code 20, found code 00 attribute 4F"), std::string::npos)
        << why;

    ::testing::AssertionResult colour =
        screen_shows(cells, {0, 0, 3, 1}, {"╔══╗", "║A␀║"}, {"yyyy", "wwyw"}, legend);
    ASSERT_FALSE(colour);
    why = colour.message();
    EXPECT_NE(why.find(">  1  wwyw   wwww"), std::string::npos) << why;
    EXPECT_NE(screen_shows(cells, {0, 0, 3, 0}, {"╔══╗"}, {"yyyq"}, legend).message(), "");
}

TEST(ScreenPicture, PictureOfTheWrongSizeFails) {
    const Cells cells = frame_at_top_left();
    // The row given is right, so only the missing second row can make this fail.
    EXPECT_FALSE(screen_shows(cells, {0, 0, 3, 1}, {"╔══╗"}));
    EXPECT_FALSE(screen_shows(cells, {0, 0, 3, 1}, {"╔══╗", "║A␀"}));
    EXPECT_FALSE(screen_shows(cells, {0, 0, 3, 0}, {"╔══╗"}, {"yyy"}, {{'y', 0x1E}}));
    EXPECT_FALSE(screen_shows(cells, {0, 0, 3, 0}, {"╔€═╗"})); // no such code
    EXPECT_FALSE(screen_shows(cells, {78, 0, 81, 0}, {"    "}));
    // With neither glyphs nor colours there is nothing to compare, and that must not count as a
    // match.
    EXPECT_FALSE(screen_shows(cells, {0, 0, 3, 0}, {}));
}

} // namespace
} // namespace tvx::test
