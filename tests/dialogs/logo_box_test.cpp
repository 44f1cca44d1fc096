#include <gtest/gtest.h>

#include <string>

#include "dialogs/logo_box.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/video.h"
#include "screen/screen_fixture.h"
#include "screen/video_setup.h"
#include "store/config_file.h"

namespace tvx::test {
namespace {

using LogoBox = ScreenTest;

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

    EXPECT_EQ(s.ch(28, 7), 201);
    EXPECT_EQ(s.ch(51, 7), 187);
    EXPECT_EQ(s.ch(28, 18), 200);
    EXPECT_EQ(s.ch(51, 18), 188);
    for (int c = 29; c <= 50; ++c) {
        EXPECT_EQ(s.ch(c, 7), 205);
        EXPECT_EQ(s.ch(c, 18), 205);
        EXPECT_EQ(s.attr(c, 7), PrimaryAttr);
    }
    for (int r = 8; r <= 17; ++r) {
        EXPECT_EQ(s.ch(28, r), 186);
        EXPECT_EQ(s.ch(51, r), 186);
        EXPECT_EQ(s.attr(51, r), PrimaryAttr);
        for (int c : {29, 49, 50}) {
            EXPECT_EQ(s.ch(c, r), ' ');
            EXPECT_EQ(s.attr(c, r), BorderAttr);
        }
        for (int c = 30; c <= 48; ++c) {
            if (r == 16) {
                EXPECT_EQ(s.ch(c, r), ' ');
                EXPECT_EQ(s.attr(c, r), BorderAttr);
            } else {
                EXPECT_EQ(s.attr(c, r), ConstantAttr) << c << "," << r;
                EXPECT_GE(s.ch(c, r), 32);
            }
        }
    }
    EXPECT_EQ(s.text(30, 8, 19), " T A M R O V E X   ");
    EXPECT_EQ(s.text(30, 9, 19), "       Plus        ");
    EXPECT_EQ(s.text(30, 10, 19), "    Version 3.01   ");
    EXPECT_FALSE(s.cursor_visible);
}

TEST_F(LogoBox, DefaultColoursAreLightGreyOnBlack) {
    start();
    release_config();
    ASSERT_EQ(default_config(), 0);
    logo_box();
    for (int r = 7; r <= 18; ++r)
        for (int c = 28; c <= 51; ++c)
            ASSERT_EQ(term->last.attr(c, r), 0x07) << c << "," << r;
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
