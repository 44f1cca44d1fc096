#pragma once
// The PC's text video, rebuilt: page 0 of an 80 x 25 colour text mode (mode 3) as a grid of
// 16-bit cells (character in the low byte, code page 437; attribute in the high byte), plus the
// BIOS cursor (shape and 1-based position). The terminal layer copies the grid to the terminal
// whenever the program waits (terminal_flush).
#include <cstdint>

namespace tvx {

constexpr int VideoColumns = 80;
constexpr int VideoRows = 25;
constexpr int VideoCells = VideoColumns * VideoRows;
constexpr int VideoMode = 3;
// The cursor lines of a CGA/VGA colour text mode as the BIOS data area holds them at boot.
constexpr std::uint8_t VideoStartupCursorStart = 6;
constexpr std::uint8_t VideoStartupCursorEnd = 7;
// The attribute found under the cursor at start-up: the terminal's own colours. Cells cleared
// with video_clear_default show in the terminal's default colours.
constexpr std::uint8_t VideoStartupAttribute = 0x07;

// Cell (column c, row r) is video_memory()[r * 80 + c].
std::uint16_t *video_memory();

// BIOS video service 01h: start line bit 5 set (or start = end = 0) hides the cursor.
void video_set_cursor_shape(std::uint8_t start, std::uint8_t end);
// BIOS video service 03h: start line * 256 + end line as last set.
std::uint16_t video_get_cursor_shape();
bool video_cursor_visible();
// BIOS video service 02h, with 1-based column and row as the program uses them.
void video_set_cursor_position(int column1, int row1);
int video_cursor_column1();
int video_cursor_row1();

// Clears the grid to blanks in the start-up attribute, shown in the terminal's default
// colours, and puts the cursor at the top-left cell.
void video_clear_default();
// The cells of a rectangle (inclusive, inside the grid) are painted in PC colours: since the
// last clear to defaults, a blank in the start-up attribute there means light grey on black,
// not the terminal's own colours.
void video_mark_painted(int left, int top, int right, int bottom);
bool video_painted(int index);
// Cells of note text (notes, names, paths, what is typed into a field) show their bytes in the
// notes' code page; every other cell (frames, shades, arrows, rulers, the program's own words)
// in code page 437. Whoever writes a cell says which it is; a clear makes every cell 437's.
void video_set_page_text(int index, bool on);
bool video_page_text(int index);
// Makes the next flush repaint every cell (a whole-screen redraw, a resize).
void video_invalidate();
bool video_take_invalidate();
// True when the last clear to defaults has not been painted yet.
bool video_take_clear_default();

// Back to the state at program start (grid blank, cursor at its start-up shape, top-left).
void video_reset();

} // namespace tvx
