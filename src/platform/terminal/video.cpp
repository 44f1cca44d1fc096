/*
 * Holds the text screen in memory as one static object: cells, cursor, two per-cell bit sets and
 * two one-shot flags. Writers change cells straight through the pointer, so the bit sets follow
 * only when the marking calls are made as well. The take functions report a flag and lower it, so
 * a request is seen once.
 */
#include "platform/terminal/video.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace tvx {
namespace {
struct PcVideo {
    std::uint16_t cells[VideoCells];
    std::uint8_t cursor_start = VideoStartupCursorStart;
    std::uint8_t cursor_end = VideoStartupCursorEnd;
    int cursor_column1 = 1;
    int cursor_row1 = 1;
    bool invalidate = true;
    bool clear_default = false;
    std::bitset<VideoCells> painted; // since the last clear to defaults
    std::bitset<VideoCells> page_text;
};

PcVideo Pc;

constexpr std::uint16_t blank_cell() {
    return static_cast<std::uint16_t>(VideoStartupAttribute << 8 | ' ');
}
} // namespace

std::uint16_t *video_memory() {
    return Pc.cells;
}

void video_set_cursor_shape(std::uint8_t start, std::uint8_t end) {
    Pc.cursor_start = start;
    Pc.cursor_end = end;
}

std::uint16_t video_get_cursor_shape() {
    return static_cast<std::uint16_t>(Pc.cursor_start << 8 | Pc.cursor_end);
}

bool video_cursor_visible() {
    if (Pc.cursor_start & 0x20) return false;
    return !(Pc.cursor_start == 0 && Pc.cursor_end == 0);
}

void video_set_cursor_position(int column1, int row1) {
    Pc.cursor_column1 = column1;
    Pc.cursor_row1 = row1;
}

int video_cursor_column1() {
    return Pc.cursor_column1;
}
int video_cursor_row1() {
    return Pc.cursor_row1;
}

// Forgets the painted and page-text marks along with the cells, so old marks cannot colour or
// re-encode the new blanks. The cursor shape stays as it was.
void video_clear_default() {
    std::fill(std::begin(Pc.cells), std::end(Pc.cells), blank_cell());
    Pc.cursor_column1 = 1;
    Pc.cursor_row1 = 1;
    Pc.clear_default = true;
    Pc.painted.reset();
    Pc.page_text.reset();
}

void video_set_page_text(int index, bool on) {
    if (index >= 0 && index < VideoCells) Pc.page_text.set(static_cast<std::size_t>(index), on);
}

bool video_page_text(int index) {
    return index >= 0 && index < VideoCells && Pc.page_text.test(static_cast<std::size_t>(index));
}

// Clips the rectangle to the grid, so one that lies wholly outside marks nothing. Column 2 of row
// 1 is bit 82.
void video_mark_painted(int left, int top, int right, int bottom) {
    for (int row = std::max(top, 0); row <= std::min(bottom, VideoRows - 1); ++row)
        for (int column = std::max(left, 0); column <= std::min(right, VideoColumns - 1); ++column)
            Pc.painted.set(static_cast<std::size_t>(row * VideoColumns + column));
}

// The index must lie within the grid: bitset::test throws std::out_of_range otherwise.
bool video_painted(int index) {
    return Pc.painted.test(static_cast<std::size_t>(index));
}

void video_invalidate() {
    Pc.invalidate = true;
}

bool video_take_invalidate() {
    bool was = Pc.invalidate;
    Pc.invalidate = false;
    return was;
}

bool video_take_clear_default() {
    bool was = Pc.clear_default;
    Pc.clear_default = false;
    return was;
}

// The fresh object has zeroed cells, not blanks, so the fill must follow. Its invalidate flag
// starts true, which asks for a full repaint.
void video_reset() {
    Pc = PcVideo{};
    std::fill(std::begin(Pc.cells), std::end(Pc.cells), blank_cell());
}

} // namespace tvx
