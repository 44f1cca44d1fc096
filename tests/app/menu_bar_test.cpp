// The main screen, the menu bar loop and the pull-downs, driven through whole sessions.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/session_fixture.h"
#include "support/screen_picture.h"

namespace tvx::test {
namespace {

using namespace keys;

constexpr std::uint8_t Grey = 0x07, Bright = 0x0F, Highlight = 120;

using MenuSession = ThreeFileSession;

TEST_F(MenuSession, MainScreenFurnitureAndListAfterStartUp) {
    SessionResult r = run_session({Esc, Left, Enter, "y"});
    ASSERT_EQ(r.status, 0);
    ASSERT_GE(r.screens.size(), 1u);
    const ScreenSnapshot &s = r.screens[0]; // the editor, before the first key

    // Titles, the product title, the frame with the footer while editing, the rulers and the
    // list sorted by full name (README has no extension, so its name field ends in zeros).
    // clang-format off
    EXPECT_TRUE(screen_shows(s, {0, 0, 79, 23}, {
        "   File   Information   Print Notes   Utilities   Options   Quit   TAMROVEX Plus",
        "╒══════════════════════════════════════════════════════════════════════════════╕",
        "│                ....+....1....+....2....+....3....+....4....+....5....+...1   │",
        "│ ALPHA   .TXT ►                  ◄                                            │",
        "│ BETA    .DOC ►                  ◄                                            │",
        "│ README␀␀␀␀␀␀ ►                  ◄                                            │",
        "│                                                                              │",
        "│                                                                              │",
        "│                                                                              │",
        "│                                                                              │",
        "│                                                                              │",
        "│                                                                              │",
        "│                                                                              │",
        "│                                                                              │",
        "│                                                                              │",
        "│                                                                              │",
        "│                                                                              │",
        "│                                                                              │",
        "│                                                                              │",
        "│                                                                              │",
        "│                                                                              │",
        "│                                                                              │",
        "│                ....+....1....+....2....+....3....+....4....+....5....+....   │",
        "╘════════════════════════════════════════════════════════════════ Esc-Menu ════╛",
    }));
    // clang-format on
    // The titles' hot letters, and Esc on the footer, are bright.
    const Legend legend = {{'g', Grey}, {'B', Bright}};
    const std::string hot_letters =
        "gggBggggggBgggggggggggggBgggggggggggggBgggggggggggBgggggggggBggggggggggggggggggg";
    const std::string footer =
        "ggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggBBBggggggggggg";
    EXPECT_TRUE(screen_shows(s, {0, 0, 79, 0}, {}, {hot_letters}, legend));
    EXPECT_TRUE(screen_shows(s, {0, 23, 79, 23}, {}, {footer}, legend));
    // The path on the bottom line.
    std::string path = dir.path.substr(0, 78);
    EXPECT_EQ(s.text(2, 24, static_cast<int>(path.size())), path);
    // The editor's cursor on the first note cell.
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(s.cursor_column, 17);
    EXPECT_EQ(s.cursor_row, 3);
}

TEST_F(MenuSession, TitlesWrapAndQuitAnsweredNoKeepsTheMenuBar) {
    // Esc to the menu bar, Left from File to Quit, Enter, "n", Right back to File, then quit.
    SessionResult r = run_session({Esc, Left, Enter, "n", Right, Left, Enter, "y"});
    ASSERT_EQ(r.status, 0);
    ASSERT_GE(r.screens.size(), 5u);
    // Menu bar: File highlighted, footer Esc-Edit, cursor hidden.
    EXPECT_EQ(r.screens[1].attr(3, 0), Highlight);
    EXPECT_EQ(r.screens[1].text(65, 23, 10), " Esc-Edit ");
    EXPECT_FALSE(r.screens[1].cursor_visible);
    // Left from File highlights Quit; no pull-down opens.
    EXPECT_EQ(r.screens[2].attr(60, 0), Highlight);
    EXPECT_EQ(r.screens[2].attr(3, 0), Bright);
    EXPECT_EQ(r.screens[2].ch(2, 1), 205);
    // Enter asks the question in the message box.
    EXPECT_EQ(r.screens[3].text(20, 11, 32), "0015 -       Exit  TAMROVEX ?   ");
    EXPECT_EQ(r.screens[3].text(31, 9, 18), " Error / Warnings ");
    // "n": the box is gone, Quit still highlighted, the menu bar still reads keys.
    EXPECT_EQ(r.screens[4].attr(60, 0), Highlight);
    EXPECT_EQ(r.screens[4].text(20, 11, 10), r.screens[2].text(20, 11, 10));
    // Right from Quit highlights File.
    EXPECT_EQ(r.screens[5].attr(3, 0), Highlight);
    // The screen is cleared at the end.
    EXPECT_EQ(r.final_screen.text(0, 0, 80), std::string(80, ' '));
}

TEST_F(MenuSession, QuitLetterWaitsInThePulldownLoopForEnter) {
    SessionResult r = run_session({Esc, "q", Up, Enter, "y"});
    ASSERT_EQ(r.status, 0);
    // "q": Quit highlighted, no box, footer Esc-Exit; Up does nothing; Enter asks.
    EXPECT_EQ(r.screens[2].attr(60, 0), Highlight);
    EXPECT_EQ(r.screens[2].text(65, 23, 10), " Esc-Exit ");
    EXPECT_EQ(r.screens[3].text(0, 0, 80), r.screens[2].text(0, 0, 80));
    EXPECT_EQ(r.screens[3].text(20, 11, 10), r.screens[1].text(20, 11, 10));
    EXPECT_EQ(r.screens[4].text(20, 11, 32), "0015 -       Exit  TAMROVEX ?   ");
}

TEST_F(MenuSession, PulldownWalksItemsAndTitles) {
    // "f" opens File; Up wraps to the fourth item, Down back to the first; Right walks to
    // Options, Right again to Quit (no box), Right again to File.
    SessionResult r = run_session(
        {Esc, "f", Up, Down, Right, Right, Right, Right, Right, Right, Esc, Left, Enter, "y"});
    ASSERT_EQ(r.status, 0);
    const ScreenSnapshot &open = r.screens[2];
    EXPECT_EQ(open.text(65, 23, 10), " Esc-Exit ");
    // clang-format off
    EXPECT_TRUE(screen_shows(open, {2, 1, 26, 6}, {
        "┌───────────────────────┐",
        "│ Save              F2  │",
        "│ Cancel         ALT-C  │",
        "│ New                   │",
        "│ Change Path ...   F3  │",
        "└───────────────────────┘",
    }, {
        "ggggggggggggggggggggggggg",
        "ghhhhhhhhhhhhhhhhhhhhhhhg",
        "ggggggggggggggggggggggggg",
        "ggggggggggggggggggggggggg",
        "ggggggggggggggggggggggggg",
        "ggggggggggggggggggggggggg",
    }, {{'g', Grey}, {'h', Highlight}}));
    // clang-format on
    EXPECT_EQ(r.screens[3].attr(3, 5), Highlight); // Up from the first item
    EXPECT_EQ(r.screens[3].attr(3, 2), Grey);
    EXPECT_EQ(r.screens[4].attr(3, 2), Highlight); // Down from the fourth
    // Right: Information's box, File's box gone.
    EXPECT_EQ(r.screens[5].text(10, 2, 23), " File Information  F4  ");
    EXPECT_EQ(r.screens[5].ch(2, 1), 205);
    // Options, then Quit with no box.
    EXPECT_EQ(r.screens[8].text(50, 5, 23), " Save Options ...      ");
    EXPECT_EQ(r.screens[9].attr(60, 0), Highlight);
    EXPECT_EQ(r.screens[9].ch(49, 1), 205);
    EXPECT_EQ(r.screens[9].ch(50, 4), ' ');
    // Right again: File with Save highlighted.
    EXPECT_EQ(r.screens[10].attr(3, 2), Highlight);
    // Esc closes the pull-down: the screen under it is back.
    EXPECT_EQ(r.screens[11].text(0, 1, 80), r.screens[1].text(0, 1, 80));
    EXPECT_EQ(r.screens[11].text(65, 23, 10), " Esc-Edit ");
}

// Every pull-down, opened by its hot letter: each label in its place, the first highlighted.
TEST_F(MenuSession, EveryPulldownAsAPicture) {
    struct Case {
        std::string letter;
        int left; // the frame's first column
        std::vector<std::string> rows;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"f", 2, {"┌───────────────────────┐",
                  "│ Save              F2  │",
                  "│ Cancel         ALT-C  │",
                  "│ New                   │",
                  "│ Change Path ...   F3  │",
                  "└───────────────────────┘"}},
        {"i", 9, {"┌───────────────────────┐",
                  "│ File Information  F4  │",
                  "│ Disk Information      │",
                  "│ Sort Criteria ...     │",
                  "│ File Attributes ...   │",
                  "└───────────────────────┘"}},
        {"P", 23, {"┌───────────────────────┐",
                   "│ Print Notes to Disk   │",
                   "│ Print Notes to Lpt1   │",
                   "│ Print Selected Note   │",
                   "│ Printer Set / Reset   │",
                   "└───────────────────────┘"}},
        {"u", 37, {"┌───────────────────────┐",
                   "│ Delete Selected File  │",
                   "│ Copy Selected File    │",
                   "│ Rename Selected File  │",
                   "│ Browse Selected File  │",
                   "└───────────────────────┘"}},
        {"O", 49, {"┌───────────────────────┐",
                   "│ Text Colors ...       │",
                   "│ Change Setup String ..│",
                   "│ Note Size ...         │",
                   "│ Save Options ...      │",
                   "└───────────────────────┘"}},
    };
    const std::vector<std::string> attrs = {
        "ggggggggggggggggggggggggg",
        "ghhhhhhhhhhhhhhhhhhhhhhhg",
        "ggggggggggggggggggggggggg",
        "ggggggggggggggggggggggggg",
        "ggggggggggggggggggggggggg",
        "ggggggggggggggggggggggggg",
    };
    // clang-format on
    for (const Case &c : cases) {
        SessionResult r = run_session({Esc, c.letter, "z"});
        ASSERT_GE(r.screens.size(), 3u) << c.letter;
        EXPECT_TRUE(screen_shows(r.screens[2], {c.left, 1, c.left + 24, 6}, c.rows, attrs,
                                 {{'g', Grey}, {'h', Highlight}}))
            << c.letter;
        EXPECT_EQ(r.screens[2].attr(c.left + 1, 0), Highlight) << c.letter; // its title
    }
}

TEST_F(MenuSession, ExtendedKeysActLikeTheLettersOfTheirCodes) {
    struct Case {
        std::string key;
        int menu_column; // highlighted title afterwards
    };
    const std::vector<Case> cases = {
        {Down, 24},         {PgUp, 10},         {End, 50},          {PgDn, 60},
        {"\x1b[1;2Q", 38},  {CtrlEnd, 38},      {"\x1b[20;5~", 3},  {"\x1b[1;3Q", 10},
        {"\x1b[19;3~", 50}, {"\x1b[20;3~", 24}, {"\x1b[21;3~", 60}, {"U", 38},
    };
    for (const Case &c : cases) {
        SessionResult r = run_session({Esc, c.key, "z"}); // then the script ends: a hang-up
        ASSERT_GE(r.screens.size(), 3u) << c.key;
        EXPECT_EQ(r.screens[2].attr(c.menu_column, 0), Highlight) << c.key;
        EXPECT_EQ(r.screens[2].text(65, 23, 10), " Esc-Exit ") << c.key;
    }
    // Up, Home, Ins and Del do nothing in the menu bar; "K" and "M" move like the arrows.
    SessionResult r = run_session({Esc, Up, Home, Ins, Del, "M", "K", "K", Enter, "y"});
    EXPECT_EQ(r.screens[5].attr(3, 0), Highlight);
    EXPECT_EQ(r.screens[6].attr(10, 0), Highlight);
    EXPECT_EQ(r.screens[8].attr(60, 0), Highlight);
    EXPECT_EQ(r.status, 0);
}

// A command that changed the list leaves it to be drawn again whenever a pull-down closes, even
// one that ran nothing, until Change Path or Note Size starts: the redraw is seen on the upper
// ruler, where it takes away the note position that the editor left there.
struct StaleListCase {
    const char *name;
    std::vector<std::string> keys; // from the editor; the screen after them is looked at
    bool redrawn;
};

class StaleList : public ThreeFileSession, public ::testing::WithParamInterface<StaleListCase> {};

TEST_P(StaleList, EveryLaterPulldownRedrawsTheListUntilAFreshOne) {
    std::vector<std::string> keys = GetParam().keys;
    const std::size_t shown = keys.size();
    for (const std::string &k : {Esc, Left, Enter, std::string("y")})
        keys.push_back(k);
    SessionResult r = run_session(keys);
    ASSERT_EQ(r.status, 0);
    ASSERT_GT(r.screens.size(), shown);
    const std::string counted =
        "│                ....+....1....+....2....+....3....+....4....+....5....+...1   │";
    const std::string redrawn =
        "│                ....+....1....+....2....+....3....+....4....+....5....+....   │";
    EXPECT_TRUE(
        screen_shows(r.screens[shown], {0, 2, 79, 2}, {GetParam().redrawn ? redrawn : counted}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleList,
    ::testing::Values(
        StaleListCase{"NothingChanged", {Esc, "i", Esc}, false},
        StaleListCase{"AfterCancel", {AltC, Esc, "i", Esc}, true},
        StaleListCase{"AfterCancelTwoPulldownsLater", {AltC, Esc, "i", Esc, "p", Esc}, true},
        StaleListCase{
            "NoteSizeStartsAfresh", {AltC, Esc, "o", Down, Down, Enter, Esc, "i", Esc}, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test
