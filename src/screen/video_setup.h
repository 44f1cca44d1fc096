#pragma once
// The screen layer's view of the display: the cell grid, the cursor, saving and restoring areas.
#include <cstdint>

namespace tvx {

struct VideoState {
    int mode = 0;
    int columns = 80;
    int page_size = 4000;
    int rows = 25;
    std::uint16_t *grid = nullptr; // cell (0,0) of page 0; null before video_setup
    int page = 0;
    std::uint16_t cursor_shape = 0;
    std::uint16_t saved_shape = 0;
    std::uint8_t startup_start = 0, startup_end = 0;
};

extern VideoState Video;

int video_setup();
void cursor_off();
void cursor_on();
std::uint16_t get_cursor_shape();
void set_cursor_shape(std::uint8_t start, std::uint8_t end);
// 1-based column and row, BIOS video service 02h.
void set_cursor_position(int column1, int row1);
// A rectangle's cells into a buffer and back, with which of them were note text
// (video_page_text) kept beside the buffer until forget_area.
void save_area(int top, int bottom, int left, int right, std::uint16_t *buffer);
void restore_area(int top, int bottom, int left, int right, const std::uint16_t *buffer);
void forget_area(const std::uint16_t *buffer);
// Every cell blank in the start-up attribute, cursor at the top-left (the user's colours).
void clear_screen();
// The attribute of a colour pair, foreground + 16 * background, cut to 8 bits.
inline std::uint8_t attribute_of(int fg, int bg) {
    return static_cast<std::uint8_t>(fg + 16 * bg);
}

} // namespace tvx
