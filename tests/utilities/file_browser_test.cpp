// Browse Selected File through whole sessions: raw bytes a page at a time, the end of the file,
// the keys, and what stops it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/memory.h"
#include "support/host_faults.h"
#include "support/screen_picture.h"
#include "utilities/utilities_fixture.h"

namespace tvx::test {
namespace {

using namespace keys;

// Drives the browse window with scripted keys and compares the recorded screens with the bytes of
// the file. browse() builds the script, runs it and hands back in window the index of the first
// screen with the window open, so window + n is the screen after n more keys. page_of turns the
// text area back into one string, and count picks beeps by frequency: 300 for the end of the file,
// 100 for a refused key. The last test writes its own script, because it removes files and makes
// memory run out while certain keys are read.
constexpr int PageBytes = 57 * 17;

struct BrowseSession : UtilitySession {
    // The text area of a screen as the bytes it shows, row after row.
    static std::string page_of(const ScreenSnapshot &s) {
        std::string bytes;
        // Rows 5 to 21 and columns 18 to 74 lie just inside the frame. The result has PageBytes
        // characters, 57 * 17 = 969, only while a cell is one byte of text, so files with other
        // glyphs are compared as pictures instead.
        for (int row = 5; row <= 21; ++row)
            bytes += s.text(18, row, 57);
        return bytes;
    }
    // Beeps add up over a session, so the count on a later screen includes the earlier ones.
    static long count(const std::vector<int> &beeps, int frequency) {
        return std::count(beeps.begin(), beeps.end(), frequency);
    }
    // Browse the first file, then keys, Esc, a key.
    SessionResult browse(const std::vector<std::string> &keys, std::size_t &window) {
        Script s;
        s.choose(UtilitiesMenu, BrowseItem);
        // Taken before the caller's keys are added, so it is the index of the screen on which the
        // first of them is read.
        window = s.at();
        return run_session(s.then(keys).then({Esc, "x", Esc}).keys);
    }
};

TEST_F(BrowseSession, TheWindowShowsEveryByteAsItsGlyph) {
    // The length is given because the text holds a zero byte, where a plain C string would end.
    // Four bytes follow the 0x1A, so the picture also tells that it does not end the file.
    const std::string bytes("line 1\r\nline 2\t\x1a\x00\x07\xff!", 20);
    dir.write("alpha.txt", bytes);
    std::size_t window;
    SessionResult r = browse({}, window);
    ASSERT_GT(r.screens.size(), window + 2);
    const ScreenSnapshot &s = r.screens[window];
    // clang-format off
    EXPECT_TRUE(screen_shows(s, {17, 4, 75, 6}, {
        "╔═╡ALPHA   .TXT╞════════ Browse File ═════════════════════╗",
        "║line 1♪◙line 2○→" + std::string(NulSign) + "•\u00a0!                                     ║",
        "║                                                         ║",
    }));
    EXPECT_TRUE(screen_shows(s, {17, 21, 75, 22}, {
        "║                                                         ║",
        "╚═══════════════════════  End of File ════════════════════╝",
    }));
    // clang-format on
    EXPECT_EQ(s.attr(18, 5), s.attr(74, 21)); // the whole area in one pair
    // Twenty bytes do not fill the first page, so the end is met, and its beep sounds, as the
    // window opens.
    EXPECT_EQ(count(s.beeps, 300), 1);
    // Esc puts the pull-down back and leaves it open.
    EXPECT_EQ(r.screens[window + 1].cells, r.screens[window - 1].cells);
    EXPECT_EQ(footer_on(r.screens[window + 1]), "Esc-Exit");
}

TEST_F(BrowseSession, PagesFollowUntilTheEndAndNoFurther) {
    struct Case {
        std::size_t size;
        std::vector<std::string> keys;
        // per screen from the window on: the first byte shown (-1 all blank), end shown
        std::vector<std::pair<long, bool>> pages;
        // Read on the screen after the last page. A paging key at the end beeps again: the empty
        // file beeps once on opening and once for each of its two keys.
        long end_beeps;
    };
    // A page that is exactly full does not count as the end: 969 bytes take one more key, which
    // leads to a blank page with the end label. With 1000 bytes the second page starts at 969 and
    // a further key leaves it in place.
    const Case cases[] = {
        {0, {Down, PgDn}, {{-1, true}, {-1, true}, {-1, true}}, 3},
        {969, {Down, "P"}, {{0, false}, {-1, true}, {-1, true}}, 2},
        {1000, {"Q", "P"}, {{0, false}, {969, true}, {969, true}}, 2},
        {969 * 2 + 5, {PgDn, Down}, {{0, false}, {969, false}, {1938, true}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        std::string bytes(c.size, '\0');
        // The 90 values from '!' to 'z' hold no blank, so padding cannot pass for data. 969 is no
        // multiple of 90, so pages start differently: the first with '!', the second with 'B'.
        for (std::size_t i = 0; i < c.size; ++i)
            bytes[i] = static_cast<char>('!' + (i * 7) % 90);
        dir.write("alpha.txt", bytes);
        std::size_t window;
        SessionResult r = browse(c.keys, window);
        ASSERT_GT(r.screens.size(), window + c.pages.size());
        for (std::size_t p = 0; p < c.pages.size(); ++p) {
            SCOPED_TRACE(p);
            const ScreenSnapshot &s = r.screens[window + p];
            std::string expected(PageBytes, ' ');
            if (c.pages[p].first >= 0) {
                std::size_t from = static_cast<std::size_t>(c.pages[p].first);
                // As many characters go in as come out, so the string keeps its length: 1000 bytes
                // shown from 969 give 31 bytes and 938 blanks.
                expected.replace(0, std::min<std::size_t>(PageBytes, c.size - from),
                                 bytes.substr(from, PageBytes));
            }
            EXPECT_EQ(page_of(s), expected);
            EXPECT_EQ(s.text(41, 22, 14) == "  End of File ", c.pages[p].second);
        }
        EXPECT_EQ(count(r.screens[window + c.pages.size()].beeps, 300), c.end_beeps);
    }
}

TEST_F(BrowseSession, OtherKeysOnlyBeep) {
    dir.write("alpha.txt", std::string(2000, 'z'));
    std::size_t window;
    SessionResult r = browse({"a", Up, Enter, F2}, window);
    ASSERT_GT(r.screens.size(), window + 4);
    EXPECT_EQ(r.screens[window + 4].cells, r.screens[window].cells);
    EXPECT_EQ(count(r.screens[window + 4].beeps, 100), 4);
}

TEST_F(BrowseSession, ADeletedRecordAMissingFileAndNoMemory) {
    dir.write("alpha.txt", "a");
    dir.write("beta.doc", "b");
    Script s;
    s.choose(UtilitiesMenu, DeleteItem).then("y").then(Esc).choose(UtilitiesMenu, BrowseItem);
    std::size_t deleted = s.at();
    s.then({"x", Esc, Esc, Down}).choose(UtilitiesMenu, BrowseItem);
    std::size_t missing = s.at(); // beta.doc removed as Enter is read: no window, no message
    // The pull-down is still open on the item, so Enter alone runs it again.
    s.then(Enter);
    std::size_t backup = s.at();
    s.then({"x", Enter});
    std::size_t page = s.at();
    s.then({"x", Esc});
    // The callback gets the index of the key being read, so index - 1 is the key that leads to the
    // screen at index. backup - 1 and missing are the same key: beta.doc has to be back on the
    // disk when memory fails, or the session would again show no message.
    SessionResult r = run_session(s.keys, [&](std::size_t key, const ScreenSnapshot &) {
        if (key == missing - 1) unlink(dir.sub("beta.doc").c_str());
        if (key == missing) dir.write("beta.doc", "b");
        if (key == backup - 1) mem_fail_after(0);
        if (key == page - 1) mem_fail_after(1);
    });
    ASSERT_GT(r.screens.size(), page);
    EXPECT_EQ(message_on(r.screens[deleted]), "4041 - Unable to Browse This File !");
    EXPECT_TRUE(r.screens[deleted + 1].cursor_visible); // as the message box leaves it
    EXPECT_EQ(r.screens[missing].cells, r.screens[missing - 1].cells);
    EXPECT_EQ(message_on(r.screens[backup]), "0020 - Not Enough Memory for this Function !");
    EXPECT_EQ(message_on(r.screens[page]), "0020 - Not Enough Memory for this Function !");
    EXPECT_EQ(footer_on(r.screens[page + 1]), "Esc-Exit");
}

} // namespace
} // namespace tvx::test
