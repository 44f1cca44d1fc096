/*
 * Opens the framed box the information commands draw in and writes its rows. The box must be
 * opened first: put_figure writes to screen positions without checking that they lie inside it.
 */
#include "commands/information_box.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "screen/text_output.h"

namespace tvx {
namespace {

constexpr int BoxLeft = 20, BoxTop = 5, BoxRight = 50, BoxBottom = 14;
// 50 - 1 = 49: moving BoxRight without the header's limit stops the build.
static_assert(InformationInsideRight == BoxRight - 1);

} // namespace

bool open_information_box(Box &box, const ColourPair &frame, const char *title) {
    if (!box.open(BoxLeft, BoxTop, BoxRight, BoxBottom)) return false;
    const ConfigBlock &c = box_colours();
    box.fill(c.TextColor);
    box.frame('d', 'd', frame);
    // The title shares row 5 with the frame's top edge, so it is written after the frame.
    put_text(27, BoxTop, frame, title);
    return true;
}

std::string formatted(const char *format, ...) {
    char text[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void put_figure(int row, const char *label, int value_column, const std::string &value) {
    const ConfigBlock &c = box_colours();
    put_text(23, row, c.ConstantColor, label);
    put_page_text(value_column, row, c.TextColor, value.c_str());
}

} // namespace tvx
