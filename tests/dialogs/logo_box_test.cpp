#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/logo_box.h"
#include "platform/base/clock.h"
#include "platform/base/memory.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/video.h"
#include "screen/screen_fixture.h"
#include "screen/video_setup.h"
#include "store/config_file.h"
#include "support/host_faults.h"
#include "support/terminal_emulator.h"

namespace tvx::test {
namespace {

using LogoBox = ScreenTest;

const Area Logo = {28, 7, 51, 18};

// clang-format off
const std::vector<std::string> LogoPicture = {
    "╔══════════════════════╗",
    "║  T A M R O V E X     ║",
    "║        Plus          ║",
    "║     Version 3.01     ║",
    "║    Linux edition     ║",
    "║  One line of notes   ║",
    "║  for each file of    ║",
    "║  a directory, kept   ║",
    "║  in TAMRO###.DB      ║",
    "║                      ║",
    "║  (c) TAMROVEX team   ║",
    "╚══════════════════════╝",
};
// clang-format on

TEST_F(LogoBox, ShownForTwoAndAHalfSecondsThenRemoved) {
    start({"q"});
    Grid before = grid_copy();
    std::uint64_t t0 = clock_now_ms();
    EXPECT_EQ(logo_box(), 0);
    // What the terminal showed during the wait (the last flush).
    const ScreenSnapshot s = term->last;
    EXPECT_EQ(clock_now_ms() - t0, 2500u);
    EXPECT_EQ(grid_copy(), before);
    EXPECT_TRUE(video_cursor_visible());
    // The key typed meanwhile was not read: it is the next key of the program.
    EXPECT_EQ(term->keys_read, 0u);
    EXPECT_EQ(console_read_char(), 'q');

    // clang-format off
    EXPECT_TRUE(screen_shows(s, Logo, LogoPicture, {
        "pppppppppppppppppppppppp",
        "pbcccccccccccccccccccbbp",
        "pbcccccccccccccccccccbbp",
        "pbcccccccccccccccccccbbp",
        "pbcccccccccccccccccccbbp",
        "pbcccccccccccccccccccbbp",
        "pbcccccccccccccccccccbbp",
        "pbcccccccccccccccccccbbp",
        "pbcccccccccccccccccccbbp",
        "pbbbbbbbbbbbbbbbbbbbbbbp",
        "pbcccccccccccccccccccbbp",
        "pppppppppppppppppppppppp",
    }, PairLetters));
    // clang-format on
    EXPECT_FALSE(s.cursor_visible);
}

TEST_F(LogoBox, DefaultColoursAreLightGreyOnBlackOnTheTerminal) {
    start();
    release_config();
    ASSERT_EQ(default_config(), ConfigResult::Done);
    term->keep_output = true;
    video_clear_default(); // the start-up clear: the terminal's own colours
    logo_box();
    const std::vector<std::string> grey(12, std::string(24, 'g'));
    EXPECT_TRUE(screen_shows(term->last, Logo, LogoPicture, grey, {{'g', 0x07}}));
    // What the terminal shows: the box light grey on black throughout, the cleared screen
    // below it in the terminal's own colours.
    Emulator shown;
    shown.feed(term->output);
    ASSERT_EQ(shown.error, "");
    EXPECT_TRUE(screen_shows(shown.pc_cells(), Logo, LogoPicture, grey, {{'g', 0x07}}));
    EXPECT_TRUE(screen_shows(shown.pc_cells(), {0, 19, 79, 24}, {},
                             std::vector<std::string>(6, std::string(80, 'o')),
                             {{'o', Emulator::OwnColours}}));
}

TEST_F(LogoBox, NoBufferShowsNothing) {
    start();
    Grid before = grid_copy();
    std::uint64_t t0 = clock_now_ms();
    mem_fail_always(true);
    EXPECT_EQ(logo_box(), 1);
    mem_fail_always(false);
    EXPECT_EQ(grid_copy(), before);
    EXPECT_EQ(clock_now_ms(), t0);
    EXPECT_FALSE(video_cursor_visible());
}

} // namespace
} // namespace tvx::test
