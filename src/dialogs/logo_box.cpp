#include "dialogs/logo_box.h"

#include <cstdint>
#include <cstring>

#include "dialogs/box_support.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/terminal.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"

namespace tvx {

namespace {

constexpr int BoxLeft = 28, BoxTop = 7, BoxRight = 51, BoxBottom = 18;
constexpr std::size_t BoxBytes = 576;
constexpr int ShowMs = 2500;

struct LogoLine {
    int row;
    const char *text; // 19 characters
};

constexpr LogoLine Lines[] = {
    {8, " T A M R O V E X   "},  {9, "       Plus        "},  {10, "    Version 3.01   "},
    {11, "   Linux edition   "}, {12, " One line of notes "}, {13, " for each file of  "},
    {14, " a directory, kept "}, {15, " in TAMRO###.DB    "}, {17, " (c) TAMROVEX team "},
};

constexpr bool all_19_wide() {
    for (const LogoLine &l : Lines)
        if (std::char_traits<char>::length(l.text) != 19) return false;
    return true;
}
static_assert(all_19_wide(), "every logo line is 19 characters");

} // namespace

int logo_box() {
    cursor_off();
    if (!Video.grid) return 1;
    auto *buffer = static_cast<std::uint16_t *>(mem_alloc(BoxBytes));
    if (!buffer) return 1;
    std::memset(buffer, 0, BoxBytes);
    save_area(BoxTop, BoxBottom, BoxLeft, BoxRight, buffer);
    const ConfigBlock &c = box_colours();
    fill_area(BoxLeft, BoxTop, BoxRight, BoxBottom, c.BorderColor.foreground,
              c.BorderColor.background, ' ');
    draw_frame(BoxLeft, BoxTop, BoxRight, BoxBottom, 'd', 'd', c.PrimaryWindowColor.foreground,
               c.PrimaryWindowColor.background);
    for (const LogoLine &l : Lines)
        put_text(30, l.row, c.ConstantColor.foreground, c.ConstantColor.background, l.text);
    // Show the box, then wait; keys typed meanwhile stay queued for the main screen.
    terminal_flush();
    clock_sleep_ms(ShowMs);
    restore_area(BoxTop, BoxBottom, BoxLeft, BoxRight, buffer);
    mem_free(buffer);
    cursor_on();
    return 0;
}

} // namespace tvx
