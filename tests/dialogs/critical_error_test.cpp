/*
 * Checks the box that reports a critical device error: the message for each code, the state it
 * leaves behind and the way it is hooked in. The handler is called directly or reached through
 * critical_raise, and the fixture copies the grid at each key read, so the box is examined as it
 * stood while waiting. CriticalErrorFlag is a global that carries its value from one call to the
 * next. Before the screen is set up, no box is drawn and the message is queued as text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/critical_error.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/messages.h"
#include "platform/base/critical.h"
#include "platform/terminal/video.h"
#include "screen/video_setup.h"

namespace tvx::test {
namespace {

using CriticalBox = DialogTest;

TEST_F(CriticalBox, MessagePerCode) {
    // The number shown is not the code: 0 shows 0001, and 1, 6 and 12 share 0012.
    struct Case {
        int code;
        std::string row; // row 11 of the box
    };
    // clang-format off
    const Case cases[] = {
        {0,      "░ 0001 - Disk is Write Protected !          ░"},
        {2,      "░ 0002 - Drive / Printer Not Ready !        ░"},
        {9,      "░ 0009 - Printer is Out of Paper !          ░"},
        {6,      "░ 0012 - General Device Failure !           ░"},
        {12,     "░ 0012 - General Device Failure !           ░"},
        {1,      "░ 0012 - General Device Failure !           ░"},
        {0x7F09, "░ 0009 - Printer is Out of Paper !          ░"}, // only the low byte counts
    };
    // clang-format on
    for (const Case &k : cases) {
        // Also empties at_key, so every code has its own box in at_key[0].
        start_with({"k"});
        set_cursor_position(5, 5);
        std::uint16_t shape = video_get_cursor_shape();
        Grid before = grid_copy();
        critical_error_handler(k.code);
        ASSERT_EQ(at_key.size(), 1u);
        // clang-format off
        EXPECT_TRUE(screen_shows(at_key[0], {18, 9, 62, 14}, {
            "░░░░░░░░░░░░░░ Critical Error ░░░░░░░░░░░░░░░",
            "░                                           ░",
            k.row,
            "░                                           ░",
            "░          Press key to continue !          ░",
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
        }, {
            "ssssssssssssssmmmmmmmmmmmmmmmmsssssssssssssss",
            "smmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmms",
            "smmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmms",
            "smmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmms",
            "smmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmms",
            "sssssssssssssssssssssssssssssssssssssssssssss",
        }, PairLetters)) << k.code;
        // clang-format on
        EXPECT_EQ(changes_outside(before, 18, 9, 62, 14), 0);
        EXPECT_EQ(grid_copy(), before);
        EXPECT_EQ(CriticalErrorFlag, 'Y');
        // The cursor is neither hidden nor shown.
        EXPECT_EQ(video_get_cursor_shape(), shape);
        EXPECT_EQ(video_cursor_column1(), 5);
    }
}

int previous_calls = 0;
void previous_hook(int) {
    ++previous_calls;
}

TEST_F(CriticalBox, InstalledThroughTheHookAndRemovedAgain) {
    start_with({"k"});
    previous_calls = 0;
    critical_set_hook(&previous_hook);
    install_critical_error_handler();
    // Set to another value first, so that the 'Y' below has to come from this raise.
    CriticalErrorFlag = 'N';
    critical_raise(CriticalNotReady);
    ASSERT_EQ(at_key.size(), 1u);
    EXPECT_TRUE(screen_shows(at_key[0], {18, 11, 62, 11},
                             {"░ 0002 - Drive / Printer Not Ready !        ░"}));
    EXPECT_EQ(CriticalErrorFlag, 'Y');
    // The installed handler replaces the earlier hook and does not pass the error on to it.
    EXPECT_EQ(previous_calls, 0);
    remove_critical_error_handler();
    // critical_set_hook returns the hook it replaces, so this one call shows that previous_hook
    // was put back and also clears it for later tests.
    EXPECT_EQ(critical_set_hook(nullptr), &previous_hook);
}

TEST_F(CriticalBox, BeforeTheScreenTheMessageWaitsForStandardError) {
    // Used in place of start_with, so the screen is not set up. A key is on offer, and keys_read
    // staying 0 shows that the handler did not wait for it.
    term = &fresh_program({"k"});
    Grid before = grid_copy();
    critical_error_handler(0);
    EXPECT_EQ(CriticalErrorFlag, 'Y');
    EXPECT_EQ(term->keys_read, 0u);
    EXPECT_EQ(grid_copy(), before);
    EXPECT_EQ(std::string(pending_startup_messages()), "0001 - Disk is Write Protected !\n");
}

} // namespace
} // namespace tvx::test
