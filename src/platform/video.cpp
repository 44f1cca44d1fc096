/*
 * Keeps a text screen in one static object: the cell grid, the cursor's shape and position, and
 * two flags that ask for repainting. Callers write cells through the returned pointer, which
 * raises no flag. Each flag stays up until its take function reads it, and that read lowers it.
 */
#include "platform/video.h"

#include <algorithm>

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
};

PcVideo Video;

constexpr std::uint16_t blank_cell() {
    return static_cast<std::uint16_t>(VideoStartupAttribute << 8 | ' ');
}
} // namespace

std::uint16_t *video_memory() { return Video.cells; }

void video_set_cursor_shape(std::uint8_t start, std::uint8_t end) {
    Video.cursor_start = start;
    Video.cursor_end = end;
}

std::uint16_t video_get_cursor_shape() {
    return static_cast<std::uint16_t>(Video.cursor_start << 8 | Video.cursor_end);
}

// Bit 5 of the start line hides the cursor whatever the end line is: 0x26 with 7 is hidden, 6 with
// 7 is shown.
bool video_cursor_visible() {
    if (Video.cursor_start & 0x20) return false;
    return !(Video.cursor_start == 0 && Video.cursor_end == 0);
}

void video_set_cursor_position(int column1, int row1) {
    Video.cursor_column1 = column1;
    Video.cursor_row1 = row1;
}

int video_cursor_column1() { return Video.cursor_column1; }
int video_cursor_row1() { return Video.cursor_row1; }

// Raises only the clear flag; invalidate and the cursor shape keep their values.
void video_clear_default() {
    std::fill(std::begin(Video.cells), std::end(Video.cells), blank_cell());
    Video.cursor_column1 = 1;
    Video.cursor_row1 = 1;
    Video.clear_default = true;
}

void video_invalidate() { Video.invalidate = true; }

bool video_take_invalidate() {
    bool was = Video.invalidate;
    Video.invalidate = false;
    return was;
}

bool video_take_clear_default() {
    bool was = Video.clear_default;
    Video.clear_default = false;
    return was;
}

// Assigning a new object zeroes the cells, so they are filled with blanks afterwards.
void video_reset() {
    Video = PcVideo{};
    std::fill(std::begin(Video.cells), std::end(Video.cells), blank_cell());
}

} // namespace tvx
