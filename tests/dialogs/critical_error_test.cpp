#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/critical_error.h"
#include "dialogs/messages.h"
#include "platform/critical.h"
#include "platform/video.h"
#include "screen/screen_fixture.h"
#include "screen/video_setup.h"

namespace tvx::test {
namespace {

struct CriticalBox : ScreenTest {
    std::vector<Grid> at_key;
    void SetUp() override {}
    void start_with(std::vector<std::string> script) {
        start(std::move(script));
        term->on_key_read = [this](std::size_t, const ScreenSnapshot &) {
            at_key.push_back(grid_copy());
        };
    }
};

TEST_F(CriticalBox, MessagePerCode) {
    struct Case {
        int code;
        std::string message;
    };
    const Case cases[] = {
        {0, "0001 - Disk is Write Protected !"},      {2, "0002 - Drive / Printer Not Ready !"},
        {9, "0009 - Printer is Out of Paper !"},      {6, "0012 - General Device Failure !"},
        {12, "0012 - General Device Failure !"},      {1, "0012 - General Device Failure !"},
        {0x7F09, "0009 - Printer is Out of Paper !"}, // only the low byte counts
    };
    for (const Case &k : cases) {
        at_key.clear();
        start_with({"k"});
        set_cursor_position(5, 5);
        std::uint16_t shape = video_get_cursor_shape();
        Grid before = grid_copy();
        critical_error_handler(k.code);
        ASSERT_EQ(at_key.size(), 1u);
        const Grid &g = at_key[0];
        for (int r = 9; r <= 14; ++r)
            for (int c = 18; c <= 62; ++c) {
                bool border = r == 9 || r == 14 || c == 18 || c == 62;
                bool title = r == 9 && c >= 32 && c < 32 + 16;
                if (title) {
                    EXPECT_EQ(cell_attr(g, c, r), MessagesAttr);
                } else if (border) {
                    EXPECT_EQ(g[r * 80 + c], SecondaryAttr << 8 | 176) << c << "," << r;
                } else {
                    EXPECT_EQ(cell_attr(g, c, r), MessagesAttr) << c << "," << r;
                }
            }
        EXPECT_EQ(cell_text(g, 32, 9, 16), " Critical Error ");
        EXPECT_EQ(cell_text(g, 20, 11, static_cast<int>(k.message.size())), k.message);
        EXPECT_EQ(cell_text(g, 28, 13, 25), " Press key to continue ! ");
        EXPECT_EQ(cell_text(g, 19, 12, 43), std::string(43, ' '));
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
    CriticalErrorFlag = 'N';
    critical_raise(CriticalNotReady);
    ASSERT_EQ(at_key.size(), 1u);
    EXPECT_EQ(cell_text(at_key[0], 20, 11, 34), "0002 - Drive / Printer Not Ready !");
    EXPECT_EQ(CriticalErrorFlag, 'Y');
    EXPECT_EQ(previous_calls, 0);
    remove_critical_error_handler();
    EXPECT_EQ(critical_set_hook(nullptr), &previous_hook);
}

TEST_F(CriticalBox, BeforeTheScreenTheMessageWaitsForStandardError) {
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
