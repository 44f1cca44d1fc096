#pragma once
// A fresh program with the screen set up, a ConfigBlock whose six colour pairs all differ
// (so every cell's attribute names the pair it was drawn in), and a grid full of a pattern.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/video.h"
#include "screen/video_setup.h"
#include "store/config_block.h"
#include "store/config_file.h"
#include "support/headless.h"
#include "support/screen_picture.h"
#include "support/test_support.h"

namespace tvx::test {

constexpr std::uint8_t ConstantAttr = 0x1E;  // yellow on blue
constexpr std::uint8_t BorderAttr = 0x17;    // light grey on blue
constexpr std::uint8_t TextAttr = 0x0F;      // white on black
constexpr std::uint8_t MessagesAttr = 0x4F;  // white on red
constexpr std::uint8_t PrimaryAttr = 0x1B;   // light cyan on blue
constexpr std::uint8_t SecondaryAttr = 0x30; // black on cyan

// A cell no drawing makes: '·' in black on light grey.
constexpr std::uint8_t MarkAttr = 0x70;
constexpr std::uint16_t MarkCell = MarkAttr << 8 | 0xFA;

// Letters of the six pairs, and of the mark, for screen pictures.
inline const Legend PairLetters = {{'c', ConstantAttr}, {'b', BorderAttr},  {'t', TextAttr},
                                   {'m', MessagesAttr}, {'p', PrimaryAttr}, {'s', SecondaryAttr},
                                   {'x', MarkAttr}};

using Grid = Cells;

inline Grid grid_copy() {
    Grid g;
    const std::uint16_t *cells = video_memory();
    for (int i = 0; i < VideoCells; ++i)
        g[i] = cells[i];
    return g;
}

inline std::uint16_t grid_cell(int column, int row) {
    return video_memory()[row * 80 + column];
}
inline std::uint8_t grid_ch(int column, int row) {
    return grid_cell(column, row) & 0xFF;
}
inline std::uint8_t grid_attr(int column, int row) {
    return grid_cell(column, row) >> 8;
}
inline std::string grid_text(int column, int row, int length) {
    std::string s;
    for (int i = 0; i < length; ++i)
        s += static_cast<char>(grid_ch(column + i, row));
    return s;
}
inline std::uint8_t cell_ch(const Grid &g, int column, int row) {
    return g[row * 80 + column] & 0xFF;
}
inline std::uint8_t cell_attr(const Grid &g, int column, int row) {
    return g[row * 80 + column] >> 8;
}
inline std::string cell_text(const Grid &g, int column, int row, int length) {
    std::string s;
    for (int i = 0; i < length; ++i)
        s += static_cast<char>(cell_ch(g, column + i, row));
    return s;
}

// Every cell different: character and attribute both vary.
inline void fill_pattern() {
    std::uint16_t *cells = video_memory();
    for (int i = 0; i < VideoCells; ++i)
        cells[i] = static_cast<std::uint16_t>((i * 37 + 11) & 0xFFFF);
}

// Every cell the mark, so that a picture shows what a drawing left alone.
inline void fill_marks() {
    std::uint16_t *cells = video_memory();
    for (int i = 0; i < VideoCells; ++i)
        cells[i] = MarkCell;
}

// Cells of the grid that differ from g outside the rectangle (inclusive bounds).
inline int changes_outside(const Grid &g, int left, int top, int right, int bottom) {
    int n = 0;
    const std::uint16_t *cells = video_memory();
    for (int r = 0; r < VideoRows; ++r)
        for (int c = 0; c < VideoColumns; ++c) {
            bool in = c >= left && c <= right && r >= top && r <= bottom;
            if (!in && cells[r * 80 + c] != g[r * 80 + c]) ++n;
        }
    return n;
}

struct ScreenTest : ::testing::Test {
    HeadlessTerminal *term = nullptr;

    void start(std::vector<std::string> script = {}) {
        term = &fresh_program(std::move(script));
        ASSERT_EQ(default_config(), ConfigResult::Done);
        Config->ConstantColor = {1, 14};
        Config->BorderColor = {1, 7};
        Config->TextColor = {0, 15};
        Config->MessagesColor = {4, 15};
        Config->PrimaryWindowColor = {1, 11};
        Config->SecondaryWindowColor = {3, 0};
        video_setup();
        fill_pattern();
    }
    void SetUp() override { start(); }
};

} // namespace tvx::test
