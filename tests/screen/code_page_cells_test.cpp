// Note text and the program's own drawing on one screen in another code page: the same byte is
// the page's letter where note text put it and 437's line where a frame or the program's words
// did, also after a box over it is closed, and on a terminal without UTF-8.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/base/code_page.h"
#include "platform/terminal/terminal.h"
#include "screen/screen_fixture.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"

namespace tvx::test {
namespace {

struct CodePageCells : ScreenTest {
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(set_code_page(852));
        term->keep_output = true;
        fill_area(0, 0, 79, 24, 7, 0, ' ');
    }
    void TearDown() override { code_page_reset(); }
    std::string flush() {
        term->output.clear();
        terminal_flush();
        return term->output;
    }
};

// B5h is 437's ╡ and 852's Á; D5h 437's ╒ and 852's Ň.
TEST_F(CodePageCells, TheSameByteIsALetterInNoteTextAndALineInTheFrame) {
    flush();
    put_text(10, 5, 7, 0, "\xB5\xD5");
    put_page_text(20, 5, 7, 0, "\xB5\xD5");
    std::string out = flush();
    EXPECT_NE(out.find("╡╒"), std::string::npos) << out;
    EXPECT_NE(out.find("ÁŇ"), std::string::npos) << out;
    // A frame drawn over the note text makes those cells 437's again, though the byte is the
    // same and the colour too.
    draw_frame(20, 5, 21, 6, 'd', 's', 7, 0); // ╒ at (20, 5)
    put_text(21, 5, 7, 0, "\xD5");
    out = flush();
    EXPECT_NE(out.find("╒╒"), std::string::npos) << out;
    EXPECT_EQ(out.find("Ň"), std::string::npos) << out;
}

TEST_F(CodePageCells, ABoxClosedOverNoteTextGivesItsLettersBack) {
    put_page_text(30, 10, 7, 0, "\xB5");
    flush();
    std::uint16_t saved[3 * 7];
    save_area(9, 11, 28, 34, saved);
    draw_frame(28, 9, 34, 11, 'd', 's', 7, 0);
    put_text(30, 10, 7, 0, "\xB5"); // the same byte as the program's line
    EXPECT_NE(flush().find("╡"), std::string::npos);
    restore_area(9, 11, 28, 34, saved);
    EXPECT_NE(flush().find("Á"), std::string::npos);
    forget_area(saved);
}

TEST_F(CodePageCells, WithoutUtf8TheLetterFallsBackToAscii) {
    term->is_utf8 = false;
    video_invalidate();
    put_page_text(0, 3, 7, 0, "\x88\xB5"); // ł (437 lacks it), Á
    put_text(0, 4, 7, 0, "\xB5");          // 437's line, from the ACS set
    std::string out = flush();
    EXPECT_NE(out.find("?"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b(0u"), std::string::npos) << out; // ╡ drawn with ACS's ┤
}

} // namespace
} // namespace tvx::test
