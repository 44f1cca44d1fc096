// The colour editor, in whole sessions: each step shown at once on the window in the pair it
// changes, the whole screen in the new colours after Esc, and the colours that Save Options
// then writes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/memory.h"
#include "support/host_faults.h"
#include "support/screen_picture.h"
#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

using namespace keys;

// Constant 1/14, Border 2/15, Text 4/3, Messages 5/13, Primary 6/11, Secondary 3/12.
const Colours Start = {1, 14, 2, 15, 4, 3, 5, 13, 6, 11, 3, 12};
// Esc leaves the editor for the menu bar, "o" opens Options and Enter takes the item highlighted
// first. A session keeps one screen per script entry, as it stood when that entry was about to be
// read, so after these three entries the window is first seen in screens[3].
const std::vector<std::string> OpenColours = {Esc, "o", Enter};

// Each pair takes two places in Colours, the background first: pair(Start, Text) reads places 4
// and 5 and gives attribute(4, 3), background 4 and foreground 3. An even index in with()
// therefore changes a background, an odd one a foreground.
std::uint8_t pair(const Colours &c, int index) {
    return attribute(c[2 * index], c[2 * index + 1]);
}
// The values are the places of the pairs in Colours, not the rows of the window. The window lists
// Messages before Text, so two Downs from Constant reach Messages, whose value is 3, and a third
// reaches Text, whose value is 2.
enum { Constant, Border, Text, Messages, Primary, Secondary };

struct ColourEditor : ::testing::Test {
    TempDir dir;
    std::string cfg_path() const { return dir.path + "/TAMRO###.CFG"; }
    void SetUp() override {
        dir.write("alpha.txt", "a");
        // The record has to be on disk before run_session, because the colours are read at
        // start-up. It also holds its own path, which Save Options then offers, so a bare Enter at
        // the prompt writes back to this same file.
        dir.write("TAMRO###.CFG", dos_text(options_record(cfg_path(), 1, 16, Start)));
    }
};

// Start gives the six pairs six different values, so a cell drawn in the wrong pair cannot match
// its letter. The legend has only five of them: the frame opens in the Secondary pair, and Primary
// is not on show until it is changed, as PrimaryShowsTheFrame checks.
TEST_F(ColourEditor, TheWindowShowsEachPartInThePairItLetsTheUserJudge) {
    SessionResult r = run_session({Esc, "o", Enter, Esc, Home});
    const ScreenSnapshot &s = r.screens[3];
    const Legend legend = {{'c', pair(Start, Constant)},
                           {'b', pair(Start, Border)},
                           {'t', pair(Start, Text)},
                           {'m', pair(Start, Messages)},
                           {'s', pair(Start, Secondary)}};
    // In screen order, Messages before Text; the frame last drawn is the secondary window's.
    // clang-format off
    EXPECT_TRUE(screen_shows(s, {17, 5, 75, 22}, {
        "╔═══════════════ Modify Color Attributes ═════════════════╗",
        "║                                                         ║",
        "║                            Foreground       Background  ║",
        "║                                                         ║",
        "║   ══> Constant Color           14                1      ║",
        "║                                                         ║",
        "║       Border Color             15                2      ║",
        "║                                                         ║",
        "║       Messages Color           13                5      ║",
        "║                                                         ║",
        "║       Text Color                3                4      ║",
        "║                                                         ║",
        "║       Primary Window           11                6      ║",
        "║                                                         ║",
        "║       Secondary Window         12                3      ║",
        "║                                                         ║",
        "║         + Changes Foreground, - Changes Background      ║",
        "╚═════════════════════════════════════════════════════════╝",
    }, {
        "sssssssssssssssscccccccccccccccccccccccccssssssssssssssssss",
        "sbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbs",
        "sbbbbbbbbbbbbbbbbbbbbbbbbbbbbccccccccccbbbbbbbccccccccccbbs",
        "sbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbs",
        "sbbbsssbcccccccccccccccbbbbbbbbbtttbbbbbbbbbbbbbbtttbbbbbbs",
        "sbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbs",
        "sbbbbbbbcccccccccccccbbbbbbbbbbbtttbbbbbbbbbbbbbbtttbbbbbbs",
        "sbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbs",
        "sbbbbbbbccccccccccccccbbbbbbbbbbtttbbbbbbbbbbbbbbtttbbbbbbs",
        "sbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbs",
        "sbbbbbbbccccccccccbbbbbbbbbbbbbbtttbbbbbbbbbbbbbbtttbbbbbbs",
        "sbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbs",
        "sbbbbbbbccccccccccccccbbbbbbbbbbtttbbbbbbbbbbbbbbtttbbbbbbs",
        "sbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbs",
        "sbbbbbbbccccccccccccccccbbbbbbbbtttbbbbbbbbbbbbbbtttbbbbbbs",
        "sbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbs",
        "sbbbbbbbbbmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmbbbbbbs",
        "sssssssssssssssssssssssssssssssssssssssssssssssssssssssssss",
    }, legend));
    // clang-format on
}

struct Step {
    const char *name;
    std::vector<std::string> keys; // in the window, before Esc
    Colours colours;               // the pairs afterwards
    // Counted from 0 on the whole screen. The window's top left corner is at (17, 5), so the
    // pointer of its first row, four columns and four rows further in, is at (21, 9).
    int column, row;               // a cell that shows the change at once
    int shown_pair;                // in this pair of the new colours
    // The length of the text sets how many cells are compared, so its leading blanks count. The
    // attribute is checked on the first cell only.
    const char *text;              // and holds this text there, or nullptr
};

void PrintTo(const Step &s, std::ostream *os) {
    *os << s.name;
}

// Works on a copy, so Start stays as it is and calls can be nested to make two changes. The value
// is the colour after the step, not the distance.
Colours with(Colours c, int index, int value) {
    c[index] = value;
    return c;
}

// "+" steps the foreground up by one and wraps from 15 to 0; "-" steps the background, also
// upwards. Fifteen "+" on Constant make 14 + 15 = 29, which wraps to 13; one "+" on Border takes
// 15 to 0; one "-" on Messages takes 5 to 6. In PlusOnTextRecoloursTheNumbers the cell holds the
// background number of Secondary Window: still 3, but drawn in the new Text pair.
const Step Steps[] = {
    {"PlusFifteenTimesWrapsAround", {std::string(15, '+')}, with(Start, 1, 13), 49, 9, Text, " 13"},
    {"MinusOnMessagesRecoloursTheHelpLine",
     {Down, Down, "-"},
     with(Start, 6, 6),
     27,
     21,
     Messages,
     "+"},
    {"PlusOnTextRecoloursTheNumbers",
     {Down, Down, Down, "+"},
     with(Start, 5, 4),
     66,
     19,
     Text,
     "  3"},
    {"BorderRedrawsTheWholeWindow", {Down, "+"}, with(Start, 3, 0), 24, 20, Border, nullptr},
    {"BorderKeepsTheTexts", {Down, "+"}, with(Start, 3, 0), 25, 9, Constant, "Constant Color"},
    {"PrimaryShowsTheFrame",
     {Down, Down, Down, Down, "+"},
     with(Start, 9, 12),
     17,
     5,
     Primary,
     nullptr},
    {"UpFromTheFirstIsSecondary", {Up, "-"}, with(Start, 10, 4), 17, 22, Secondary, nullptr},
    {"UpMovesThePointer", {Up}, Start, 21, 19, Secondary, "\xCD\xCD>"},
    {"DownFromSecondaryIsConstant", {Up, Down, "+"}, with(Start, 1, 15), 21, 19, Border, "   "},
    {"HAndPMoveLikeTheArrows",
     {"P", "P", "P", "H", "-"},
     with(Start, 6, 6),
     27,
     21,
     Messages,
     nullptr},
    {"OtherKeysAreIgnored", {"x", Left, "="}, Start, 21, 9, Secondary, "\xCD\xCD>"},
};

struct ColourSteps : ColourEditor, ::testing::WithParamInterface<Step> {};

TEST_P(ColourSteps, ShownAtOnceAndSavedByTheOptions) {
    const Step &c = GetParam();
    std::vector<std::string> script = OpenColours;
    script.insert(script.end(), c.keys.begin(), c.keys.end());
    // The size at this point is the index of the screen on which the Esc is read, after the step's
    // last key. Fifteen "+" in one string are one entry, so there the index is 3 + 1 = 4 and
    // screens[4] shows the result of all fifteen.
    const std::size_t esc = script.size();
    // Esc, then Save Options (Options, Up, Enter, Enter) to the file it was read from.
    script.insert(script.end(), {Esc, "o", Up, Enter, Enter, Home});
    SessionResult r = run_session(script);
    const ScreenSnapshot &window = r.screens[esc];
    EXPECT_EQ(window.attr(c.column, c.row), pair(c.colours, c.shown_pair));
    if (c.text) {
        EXPECT_EQ(window.text(c.column, c.row, static_cast<int>(std::string(c.text).size())),
                  c.text);
    }
    // The whole record is compared, so a step that also altered another pair, the path or the sort
    // order fails here even when its cell on the screen is right.
    EXPECT_EQ(dir.read("TAMRO###.CFG"), dos_text(options_record(cfg_path(), 1, 16, c.colours)));
}

// The names become parts of the test names, so GoogleTest needs them unique and without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ColourSteps, ::testing::ValuesIn(Steps),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ColourEditor, EscDrawsTheWholeScreenInTheNewColoursWithOptionsHighlighted) {
    // Primary Window foreground and Border Color foreground one step each.
    SessionResult r = run_session({Esc, "o", Enter, Down, "+", Down, Down, Down, "+", Esc, Home});
    // The first Down reaches Border, where "+" takes the foreground from 15 to 0. Three more pass
    // Messages and Text and stop on Primary, where "+" takes 11 to 12.
    const Colours now = with(with(Start, 3, 0), 9, 12);
    const ScreenSnapshot &s = r.screens.back();
    // This cell lies in the highlighted Options entry. The next test expects 120 as well, with the
    // colours still those of Start, so the highlight does not follow the two pairs changed here.
    EXPECT_EQ(s.attr(50, 0), 120);
    EXPECT_EQ(s.text(66, 23, 8), "Esc-Edit");
    EXPECT_EQ(s.attr(48, 0), pair(now, Border));
    EXPECT_EQ(s.attr(0, 12), pair(now, Primary));
    // Where the pull-down and the window stood: the new screen, not the cells saved under them.
    EXPECT_EQ(s.attr(60, 1), pair(now, Primary));
    // This was a cell of the window's right edge. Putting back the saved cells would bring Border
    // as it was, 2/15, where the redrawn screen has 2/0.
    EXPECT_EQ(s.attr(75, 10), pair(now, Border));
    // 201 is the double-line corner of code page 437, which the window had at its top left.
    EXPECT_NE(s.ch(17, 5), 201);
}

TEST_F(ColourEditor, NoMemoryForTheWindow) {
    SessionResult r =
        run_session({Esc, "o", Enter, "z", Home}, [](std::size_t key, const ScreenSnapshot &) {
            // Armed as the Enter is read, when the pull-down is already open; armed sooner, the
            // failure could strike an allocation made for the menu instead of the window.
            if (key == 2) mem_fail_after(0);
        });
    EXPECT_EQ(r.screens[3].text(20, 11, 33), "0020 - Not Enough Memory for this");
    // The "z" has only dismissed the message. The window's title would start at column 33, 16
    // cells from its left edge; instead the menu bar is back with Options highlighted.
    EXPECT_NE(r.screens[4].text(33, 5, 25), " Modify Color Attributes ");
    EXPECT_EQ(r.screens[4].attr(50, 0), 120);
}

} // namespace
} // namespace tvx::test
