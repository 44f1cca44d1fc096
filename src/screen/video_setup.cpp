#include "screen/video_setup.h"

#include "platform/terminal/video.h"
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <map>

namespace tvx {

VideoState Video;

namespace {

// Mode 3, 80 columns, page 0 displayed; the grid is the emulated page 0.
int read_video_mode() {
    Video.mode = VideoMode;
    Video.grid = video_memory();
    Video.page = 0;
    return Video.mode;
}

bool inside_grid(int row, int column) {
    return row >= 0 && row < VideoRows && column >= 0 && column < VideoColumns;
}

} // namespace

int video_setup() {
    int mode = read_video_mode();
    Video.startup_start = VideoStartupCursorStart;
    Video.startup_end = VideoStartupCursorEnd;
    Video.columns = VideoColumns;
    Video.page_size = 4096; // the BIOS page size of an 80 x 25 text mode
    Video.rows = Video.page_size / (2 * Video.columns);
    Video.cursor_shape = get_cursor_shape();
    return mode;
}

std::uint16_t get_cursor_shape() {
    return video_get_cursor_shape();
}

void set_cursor_shape(std::uint8_t start, std::uint8_t end) {
    if (start == 0 && end == 0) {
        video_set_cursor_shape(0x21, 0x00);
        Video.cursor_shape = 0;
        return;
    }
    // The emulated display is a VGA in colour text mode, which takes the shape as given.
    video_set_cursor_shape(start, end);
    Video.cursor_shape = static_cast<std::uint16_t>(start << 8 | end);
}

void cursor_off() {
    if (Video.cursor_shape == 0) return;
    Video.saved_shape = get_cursor_shape();
    if (Video.saved_shape != 0) set_cursor_shape(0, 0);
}

void cursor_on() {
    if (Video.saved_shape == 0)
        set_cursor_shape(Video.startup_start, Video.startup_end);
    else
        set_cursor_shape(static_cast<std::uint8_t>(Video.saved_shape >> 8),
                         static_cast<std::uint8_t>(Video.saved_shape & 0xFF));
}

void set_cursor_position(int column1, int row1) {
    video_set_cursor_position(column1, row1);
}

// Cells outside the 80 x 25 grid are neither read nor written; their buffer places are
// still taken, so the buffer keeps the layout of the whole rectangle.
// Which saved cells were note text, beside each buffer (a cell has no bit to spare for it).
std::map<const std::uint16_t *, std::bitset<VideoCells>> &saved_page_text() {
    // Never destroyed: a box kept in a static object is closed at exit, after the statics here.
    static auto *saved = new std::map<const std::uint16_t *, std::bitset<VideoCells>>;
    return *saved;
}

void save_area(int top, int bottom, int left, int right, std::uint16_t *buffer) {
    if (!Video.grid || !buffer || bottom < top || right < left) return;
    std::uint16_t *out = buffer;
    std::bitset<VideoCells> &page = saved_page_text()[buffer];
    page.reset();
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column, ++out)
            if (inside_grid(row, column)) {
                *out = Video.grid[row * 80 + column];
                page.set(static_cast<std::size_t>(out - buffer),
                         video_page_text(row * 80 + column));
            }
}

void restore_area(int top, int bottom, int left, int right, const std::uint16_t *buffer) {
    if (!Video.grid || !buffer || bottom < top || right < left) return;
    const std::uint16_t *in = buffer;
    auto found = saved_page_text().find(buffer);
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column, ++in)
            if (inside_grid(row, column)) {
                Video.grid[row * 80 + column] = *in;
                bool page = found != saved_page_text().end() &&
                            found->second.test(static_cast<std::size_t>(in - buffer));
                video_set_page_text(row * 80 + column, page);
            }
}

void forget_area(const std::uint16_t *buffer) {
    saved_page_text().erase(buffer);
}

void clear_screen() {
    video_clear_default();
}

} // namespace tvx
