#pragma once
// Filled areas, frames and text on the cell grid.
namespace tvx {

struct ColourPair;

void fill_area(int left, int top, int right, int bottom, int fg, int bg, int character);
int draw_frame(int left, int top, int right, int bottom, int horizontal_style, int vertical_style,
               int fg, int bg);
// Column -1 centres the text.
void put_text(int column, int row, int fg, int bg, const char *text);
// The same in the two halves of a colour pair.
void put_text(int column, int row, const ColourPair &colours, const char *text);
// Text of the notes' code page (a note, a name, a path, what is typed into a field): its bytes
// show as that page has them. Everything else on the screen is code page 437's.
void put_page_text(int column, int row, int fg, int bg, const char *text);
void put_page_text(int column, int row, const ColourPair &colours, const char *text);
void put_page_cell(int column, int row, const ColourPair &colours, unsigned char character);
// Formats into the 266-byte format buffer (cut there), then put_text.
void put_textf(int column, int row, int fg, int bg, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
// The six frame characters: top-left, horizontal, top-right, vertical, bottom-right,
// bottom-left.
const unsigned char *frame_chars(int horizontal_style, int vertical_style);

} // namespace tvx
