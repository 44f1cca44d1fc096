#include "dialogs/logo_box.h"

#include <string>
#include <string_view>

#include "dialogs/box.h"
#include "platform/base/clock.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"

namespace tvx {

namespace {

constexpr int BoxLeft = 28, BoxTop = 7, BoxRight = 51, BoxBottom = 18;
constexpr int ShowMs = 2500;
// How often a box kept up past its time looks whether what it covers has ended.
constexpr int CoverPollMs = 5;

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

// --version prints what the box shows.
constexpr bool shows_version() {
    // The third line has to stay the version line: 12 characters of label, the 4 of "3.01", then 3
    // blanks. The last test rejects anything but blanks after the number.
    std::string_view line = Lines[2].text, label = "    Version ", version = ProgramVersion;
    return line.substr(0, label.size()) == label &&
           line.substr(label.size(), version.size()) == version &&
           line.find_first_not_of(' ', label.size() + version.size()) == std::string_view::npos;
}
static_assert(shows_version(), "the logo shows ProgramVersion");

} // namespace

int logo_box(LogoCover cover) {
    cursor_off();
    Box box;
    if (!box.open(BoxLeft, BoxTop, BoxRight, BoxBottom)) return 1;
    const ConfigBlock &c = box_colours();
    box.fill(c.BorderColor);
    box.frame('d', 'd', c.PrimaryWindowColor);
    for (const LogoLine &l : Lines)
        put_text(30, l.row, c.ConstantColor, l.text);
    // What the box covers begins once the box has taken what it needs (its colours, its backup).
    if (cover.begin) cover.begin();
    // Show the box, then wait; keys typed meanwhile stay queued for the main screen.
    terminal_flush();
    keyboard_sleep_ms(ShowMs);
    if (cover.ended) {
        // The box stays until the work has ended, the keys still taken in as they come; with
        // nothing to take them from (no terminal, the virtual clock, the program ending) the
        // wait is for the work alone.
        while (!cover.ended(0)) {
            if (terminal_termination_requested() || clock_skip_virtual(0) ||
                !keyboard_wait_ms(CoverPollMs)) {
                cover.ended(-1);
                break;
            }
        }
    }
    box.close();
    cursor_on();
    return 0;
}

} // namespace tvx
