/*
 * Draws text, filled areas and frames into the cell grid of Video, where a cell holds its
 * attribute in the high byte and its character in the low byte. The writes go through set_char,
 * set_attr or set_cell, which drop whatever lies outside the grid, so a caller may pass
 * coordinates that run off it. With each character goes a flag telling the terminal layer whether
 * it belongs to the notes' code page. Frame characters and formatted text pass through static
 * buffers that the next such call overwrites.
 */
#include "screen/text_output.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "platform/base/ascii.h"
#include "platform/terminal/video.h"
#include "screen/video_setup.h"
#include "store/colour_pair.h"

namespace tvx {

namespace {

unsigned char FrameSet[6];
char FormatBuffer[266];

constexpr unsigned char DoubleSet[6] = {201, 205, 187, 186, 188, 200};
// The two mixed sets are named after their horizontal line; the vertical one is of the other kind:
// 205 goes with 179 here, 196 with 186 below.
constexpr unsigned char DoubleHorizontalSet[6] = {213, 205, 184, 179, 190, 212};
constexpr unsigned char SingleHorizontalSet[6] = {214, 196, 183, 186, 189, 211};
constexpr unsigned char SingleSet[6] = {218, 196, 191, 179, 217, 192};

// Also false while the grid is null, so the cell writers need no test of their own for it.
bool inside(int column, int row) {
    return Video.grid && column >= 0 && column < Video.columns && row >= 0 && row < Video.rows;
}

// Checks nothing: inside() must have held. In 80 columns, column 5 of row 2 is cell 165.
std::uint16_t *cell(int column, int row) {
    return Video.grid + row * Video.columns + column;
}

void set_char(int column, int row, unsigned char character) {
    if (!inside(column, row)) return;
    std::uint16_t *c = cell(column, row);
    *c = static_cast<std::uint16_t>((*c & 0xFF00) | character);
    // The cell may have held note text before; its flag must not outlive that text.
    video_set_page_text(row * Video.columns + column, false);
}

void set_attr(int column, int row, std::uint8_t attribute) {
    if (!inside(column, row)) return;
    std::uint16_t *c = cell(column, row);
    *c = static_cast<std::uint16_t>((*c & 0x00FF) | attribute << 8);
}

void set_cell(int column, int row, unsigned char character, std::uint8_t attribute,
              bool page_text = false) {
    if (!inside(column, row)) return;
    *cell(column, row) = static_cast<std::uint16_t>(attribute << 8 | character);
    video_set_page_text(row * Video.columns + column, page_text);
}

void put(int column, int row, int fg, int bg, const char *text, bool page_text) {
    if (!Video.grid || !text) return;
    int length = 0;
    while (text[length])
        ++length;
    // Ten characters in 80 columns start at column 35. A text of 90 starts at -5, and set_cell
    // drops five characters at each end.
    if (column == -1) column = (Video.columns - length) / 2;
    std::uint8_t attribute = attribute_of(fg, bg);
    // A text is cut at the last column; it never runs on into the next row.
    for (int i = 0; i < length; ++i)
        set_cell(column + i, row, static_cast<unsigned char>(text[i]), attribute, page_text);
}

void copy_set(const unsigned char *set) {
    for (int i = 0; i < 6; ++i)
        FrameSet[i] = set[i];
}

unsigned char style_byte(int style) {
    unsigned char b = static_cast<unsigned char>(style & 0xFF);
    return static_cast<unsigned char>(ascii_upper(static_cast<char>(b)));
}

} // namespace

const unsigned char *frame_chars(int horizontal_style, int vertical_style) {
    unsigned char h = style_byte(horizontal_style);
    unsigned char v = style_byte(vertical_style);
    // A vertical style other than D with a horizontal D or S counts as S.
    if (h == 'D')
        copy_set(v == 'D' ? DoubleSet : DoubleHorizontalSet);
    else if (h == 'S')
        copy_set(v == 'D' ? SingleHorizontalSet : SingleSet);
    else {
        // Any other horizontal style is itself the character of the top, the bottom and the
        // corners; the vertical style, even D or S, is then the character of the sides.
        FrameSet[0] = FrameSet[1] = FrameSet[2] = FrameSet[4] = FrameSet[5] = h;
        FrameSet[3] = v;
    }
    return FrameSet;
}

void fill_area(int left, int top, int right, int bottom, int fg, int bg, int character) {
    if (!Video.grid) return;
    std::uint8_t attribute = attribute_of(fg, bg);
    unsigned char ch = static_cast<unsigned char>(character & 0xFF);
    // Cut at the grid's edges.
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > Video.columns - 1) right = Video.columns - 1;
    if (bottom > Video.rows - 1) bottom = Video.rows - 1;
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            set_cell(column, row, ch, attribute);
    // The bounds are clamped by now; an area wholly off the grid gets here with right below left
    // or bottom below top.
    video_mark_painted(left, top, right, bottom);
}

int draw_frame(int left, int top, int right, int bottom, int horizontal_style, int vertical_style,
               int fg, int bg) {
    const unsigned char *c = frame_chars(horizontal_style, vertical_style);
    std::uint8_t attribute = attribute_of(fg, bg);
    // The top and bottom rows get characters and colours in separate passes, each keeping the
    // other's byte; the sides are written whole.
    set_char(left, top, c[0]);
    for (int column = left; column <= right; ++column)
        set_attr(column, top, attribute);
    for (int column = left + 1; column < right; ++column)
        set_char(column, top, c[1]);
    for (int column = left; column <= right; ++column)
        set_attr(column, bottom, attribute);
    for (int column = left + 1; column < right; ++column)
        set_char(column, bottom, c[1]);
    set_char(right, top, c[2]);
    for (int row = top + 1; row < bottom; ++row) {
        set_cell(left, row, c[3], attribute);
        set_cell(right, row, c[3], attribute);
    }
    set_char(right, bottom, c[4]);
    set_char(left, bottom, c[5]);
    return 0;
}

void put_text(int column, int row, int fg, int bg, const char *text) {
    put(column, row, fg, bg, text, false);
}

void put_text(int column, int row, const ColourPair &colours, const char *text) {
    put_text(column, row, colours.foreground, colours.background, text);
}

void put_page_text(int column, int row, int fg, int bg, const char *text) {
    put(column, row, fg, bg, text, true);
}

void put_page_text(int column, int row, const ColourPair &colours, const char *text) {
    put_page_text(column, row, colours.foreground, colours.background, text);
}

void put_page_cell(int column, int row, const ColourPair &colours, unsigned char character) {
    set_cell(column, row, character, attribute_of(colours.foreground, colours.background), true);
}

void put_textf(int column, int row, int fg, int bg, const char *format, ...) {
    va_list args;
    va_start(args, format);
    // At most 265 characters survive, as the terminator takes the last byte.
    std::vsnprintf(FormatBuffer, sizeof FormatBuffer, format, args);
    va_end(args);
    put_text(column, row, fg, bg, FormatBuffer);
}

} // namespace tvx
