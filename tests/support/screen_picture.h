#pragma once
// Screen pictures: a rectangle of the cell grid compared with rows of text as the screen reads
// them (UTF-8 with the code page 437 glyphs, so a frame is written with its box-drawing
// characters) and, when given, with rows of colour letters that a legend turns into attributes.
// A failure shows the expected and the actual picture side by side, differing rows marked.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/headless.h"

namespace tvx::test {

// Cells of an 80 x 25 grid, as a snapshot or a copy of the grid holds them.
using Cells = std::array<std::uint16_t, 80 * 25>;

// Inclusive cell bounds, 0-based.
struct Area {
    int left, top, right, bottom;
};

// One letter per attribute: {{'m', attribute_of(15, 4)}, {'s', attribute_of(0, 3)}}.
using Legend = std::map<char, std::uint8_t>;

// Code 0x00 shows as a blank; a picture writes it as this sign to tell it from a space.
inline constexpr const char *NulSign = "␀";

// EXPECT_TRUE(screen_shows(cells, {left, top, right, bottom}, rows)), or with colours: one row
// of letters per row of text, one letter a cell. With no rows only the colours are compared.
::testing::AssertionResult screen_shows(const Cells &cells, Area area,
                                        const std::vector<std::string> &rows,
                                        const std::vector<std::string> &colours = {},
                                        const Legend &legend = {});
inline ::testing::AssertionResult screen_shows(const ScreenSnapshot &s, Area area,
                                               const std::vector<std::string> &rows,
                                               const std::vector<std::string> &colours = {},
                                               const Legend &legend = {}) {
    return screen_shows(s.cells, area, rows, colours, legend);
}

} // namespace tvx::test
