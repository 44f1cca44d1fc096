// The program in the windows a new terminal opens with: 80 x 25, 80 x 24 (one row folded away)
// and smaller ones (the notice, and q to leave), as the terminal shows them.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/session_fixture.h"
#include "support/screen_picture.h"
#include "support/terminal_emulator.h"

namespace tvx::test {
namespace {

using namespace keys;

// A session on a window of columns x rows: what the terminal showed at each key read.
struct WindowRun {
    int status = -1;
    std::vector<Cells> shown;
    std::string error; // the first sequence the emulator did not take
};

WindowRun run_in_window(int rows, const std::vector<std::string> &script,
                        std::function<void(std::size_t, HeadlessTerminal &)> on_key = {}) {
    WindowRun run;
    HeadlessTerminal &term = fresh_program(script);
    term.keep_output = true;
    term.rows = rows;
    Emulator screen;
    screen.rows = rows;
    term.on_key_read = [&](std::size_t key, const ScreenSnapshot &) {
        screen.feed(term.output);
        term.output.clear();
        run.shown.push_back(screen.pc_cells());
        if (on_key) on_key(key, term);
    };
    run.status = run_program();
    screen.feed(term.output);
    run.error = screen.error;
    return run;
}

// clang-format off
const std::vector<std::string> MenuBarAndRuler = {
    "   File   Information   Print Notes   Utilities   Options   Quit   TAMROVEX Plus",
    "│                ....+....1....+....2....+....3....+....4....+....5....+...1   │",
};
const std::vector<std::string> ListAndBlanks = {
    "│ ALPHA   .TXT ►                  ◄                                            │",
    "│ BETA    .DOC ►                  ◄                                            │",
    "│ README       ►                  ◄                                            │",
};
const std::string Blank = "│                                                                              │";
const std::vector<std::string> Bottom = {
    "│                ....+....1....+....2....+....3....+....4....+....5....+....   │",
    "╘════════════════════════════════════════════════════════════════ Esc-Menu ════╛",
};
// clang-format on

std::vector<std::string> main_screen(bool with_top_line) {
    std::vector<std::string> rows = {MenuBarAndRuler[0]};
    if (with_top_line)
        rows.push_back("╒══════════════════════════════════════════════════════════════════════════"
                       "════╕");
    rows.push_back(MenuBarAndRuler[1]);
    rows.insert(rows.end(), ListAndBlanks.begin(), ListAndBlanks.end());
    for (int i = 0; i < 16; ++i)
        rows.push_back(Blank);
    rows.insert(rows.end(), Bottom.begin(), Bottom.end());
    return rows;
}

std::string path_row(const Cells &cells, int row) {
    std::string text;
    for (int column = 2; column < 80; ++column)
        text += static_cast<char>(cells[row * 80 + column] & 0xFF);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

using WindowSession = ThreeFileSession;

TEST_F(WindowSession, TwentyFiveRowsShowTheWholeScreen) {
    WindowRun run = run_in_window(25, with_quit({}));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.error, "");
    ASSERT_GE(run.shown.size(), 1u);
    EXPECT_TRUE(screen_shows(run.shown[0], {0, 0, 79, 23}, main_screen(true)));
    EXPECT_EQ(path_row(run.shown[0], 24), dir.path.substr(0, 78));
}

// 80 x 24, a new xterm's, st's or kitty's window: no resize asked for, the frame's top line
// folded away; every row below it one higher, the path on the last row; the pull-downs hang
// from the menu bar, their items all there.
TEST_F(WindowSession, TwentyFourRowsFoldTheFramesTopLineAway) {
    WindowRun run = run_in_window(24, with_quit({Esc, "f"}));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.error, ""); // nothing sent below the 24th row
    ASSERT_GE(run.shown.size(), 3u);
    EXPECT_TRUE(screen_shows(run.shown[0], {0, 0, 79, 22}, main_screen(false)));
    EXPECT_EQ(path_row(run.shown[0], 23), dir.path.substr(0, 78));
    // clang-format off
    EXPECT_TRUE(screen_shows(run.shown[2], {0, 0, 26, 6}, {
        "   File   Information   Pri",
        "│ │ Save              F2  │",
        "│ │ Cancel         ALT-C  │",
        "│ │ New                   │",
        "│ │ Change Path ...   F3  │",
        "│ └───────────────────────┘",
        "│                          ",
    }));
    // clang-format on
}

// A window smaller still: the notice says how to leave; q there ends the program as Quit with
// Y does, the note typed before saved.
TEST_F(WindowSession, SmallerWindowsShowTheNoticeAndQLeavesSaving) {
    WindowRun run = run_in_window(25, {"n", "o", "t", "e", "x", "q"},
                                  [](std::size_t key, HeadlessTerminal &term) {
                                      if (key != 3) return;
                                      term.columns = 60; // before the fourth key: smaller
                                      term.rows = 20;
                                      term.resized = true;
                                  });
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.shown.size(), 6u);
    EXPECT_TRUE(screen_shows(run.shown[4], {0, 0, 59, 2},
                             {"TAMROVEX Plus needs a window of at least 80 x 24 - please   ",
                              "enlarge it, or press q to save the notes and quit           ",
                              "                                                            "}));
    // The "e" read as the window shrank is taken, the "x" under the notice typed blind.
    ScriptRun listed = run_script(RunMode::List);
    EXPECT_EQ(listed.out, "alpha.txt\tnote\n");
}

} // namespace
} // namespace tvx::test
