/*
 * Drives the error box, the yes/no question and the status box with a scripted keyboard, and
 * compares the screen with drawn pictures. Each test begins with start_with, which sets the keys
 * and a fresh screen; the one exception stops before the screen is set up. at_key holds copies of
 * the screen taken as keys are asked for, so at_key[0] shows a box while it is open, and a grid
 * copied before the call shows whether closing it put the old cells back. Beeps, the cursor and
 * unread keys are checked beside the pictures.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "dialogs/dialog_fixture.h"
#include "dialogs/messages.h"
#include "platform/base/clock.h"
#include "platform/base/memory.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/sound.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"
#include "screen/video_setup.h"
#include "support/host_faults.h"

namespace tvx::test {
namespace {

using Dialogs = DialogTest;

// Strips blanks from both ends and keeps the inner ones, so "  a b " gives "a b". A string of
// blanks is emptied by the loop; the npos test then returns an empty string, where substr(npos)
// would throw.
std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// Both corners are inclusive: columns 18 to 62 and rows 9 to 14 make 45 by 6 cells, the size of
// the pictures and of the colour map below.
const Area MessageBox = {18, 9, 62, 14};

// clang-format off
const std::vector<std::string> MessageBoxColours = {
    "sssssssssssssmmmmmmmmmmmmmmmmmmssssssssssssss",
    "smmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmms",
    "smmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmms",
    "smmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmms",
    "smmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmms",
    "sssssssssssssssssssssssssssssssssssssssssssss",
};
// clang-format on

TEST_F(Dialogs, ShowErrorDrawsTheBoxAndPutsTheScreenBack) {
    start_with({"x"});
    // Hidden beforehand, so that the visible cursor at the end can be put down to show_error and
    // not to the start-up state.
    cursor_off();
    Grid before = grid_copy();
    show_error(msg::AlreadyDeleted);
    ASSERT_EQ(at_key.size(), 1u);
    const Grid &box = at_key[0];
    // clang-format off
    EXPECT_TRUE(screen_shows(box, MessageBox, {
        "╓──────────── Error / Warnings ─────────────╖",
        "║                                           ║",
        "║ 4020 - File has already been Deleted !    ║",
        "║                                           ║",
        "║          Press key to continue !          ║",
        "╙───────────────────────────────────────────╜",
    }, MessageBoxColours, PairLetters));
    // clang-format on
    EXPECT_EQ(changes_outside(before, 18, 9, 62, 14), 0);
    // The box leaves no trace: the cells it covered are back, colours included, since a grid cell
    // holds both character and attribute.
    EXPECT_EQ(grid_copy(), before);
    EXPECT_TRUE(video_cursor_visible());
}

// F4 arrives as two characters, a 0 and then a scan code. If show_error took just the 0, the scan
// code would be read here in place of 'z' and would answer whatever the program asked next.
TEST_F(Dialogs, ShowErrorTakesBothCharactersOfAnExtendedKey) {
    start_with({keys::F4, "z"});
    show_error(msg::NoFiles);
    EXPECT_EQ(console_read_char(), 'z');
}

TEST_F(Dialogs, AskYesNoAnswers) {
    // beeps counts one beep for opening the box and one for each refused character. "x" then "y"
    // gives 1 + 1 = 2; Enter, blank, Esc and "N" give 1 + 3 = 4. The answer is upper case
    // whichever case was typed.
    struct Case {
        std::vector<std::string> script;
        int answer;
        std::size_t beeps;
    };
    const Case cases[] = {
        {{"x", "y"}, 'Y', 2},
        {{"n"}, 'N', 1},
        {{"Y"}, 'Y', 1},
        {{keys::F2, "n"}, 'N', 3}, // 0 refused, then the scan code 3Ch ';' refused
        {{"\x1b[17;2~"}, 'Y', 2},  // Shift-F6: 0 refused, then its scan code 59h is 'Y'
        {{"\r", " ", "\x1b", "N"}, 'N', 4},
    };
    for (const Case &k : cases) {
        // Each case needs its own start: the expected beep counts are not running totals, and
        // at_key[0] must be the first key of this case.
        start_with(k.script);
        Grid before = grid_copy();
        EXPECT_EQ(ask_yes_no(msg::OverlayFile), k.answer);
        std::vector<int> beeps = sound_beeps();
        EXPECT_EQ(beeps.size(), k.beeps) << k.script[0];
        // The opening beep and the beep of a refused key have the same pitch, so the number of
        // beeps is what tells the cases apart.
        for (int b : beeps)
            EXPECT_EQ(b, 700);
        ASSERT_FALSE(at_key.empty());
        // clang-format off
        EXPECT_TRUE(screen_shows(at_key[0], MessageBox, {
            "╓──────────── Error / Warnings ─────────────╖",
            "║                                           ║",
            "║ 4021 - Overlay Existing File ?            ║",
            "║                                           ║",
            "║      Y = To Proceed , N = To Cancel       ║",
            "╙───────────────────────────────────────────╜",
        }, MessageBoxColours, PairLetters)) << k.script[0];
        // clang-format on
        EXPECT_EQ(grid_copy(), before);
        // The question leaves the cursor hidden, unlike show_error, which leaves it visible.
        EXPECT_FALSE(video_cursor_visible());
    }
}

// A hang-up must not leave the question waiting for ever, and it counts as the answer that changes
// nothing. The single beep is that of the box opening.
TEST_F(Dialogs, AskYesNoEndsWithNoWhenTheProgramMustEnd) {
    start_with({}); // the script's end is a hang-up
    Grid before = grid_copy();
    EXPECT_EQ(ask_yes_no(msg::ExitProgram), 'N');
    EXPECT_EQ(sound_beeps().size(), 1u);
    EXPECT_EQ(grid_copy(), before);
    // Asked again once the end is known: no box, no beep.
    EXPECT_TRUE(terminal_termination_requested());
    // The beep count is still 1 after this second call, which shows that it returned before
    // opening a box.
    EXPECT_EQ(ask_yes_no(msg::ExitProgram), 'N');
    EXPECT_EQ(sound_beeps().size(), 1u);
}

TEST_F(Dialogs, EveryMessageStaysInsideTheBoxWhole) {
    const char *const all[] = {
        msg::WriteProtected,
        msg::NotReady,
        msg::OutOfPaper,
        msg::GeneralFailure,
        msg::ExitProgram,
        msg::NotSavedExit,
        msg::DiskFull,
        msg::NoMemory,
        msg::ConfigAlloc,
        msg::FilenamesAlloc,
        msg::MatchAlloc,
        msg::NotesSaveError,
        msg::OptionsSaveError,
        msg::DeleteAllNotes,
        msg::InvalidPath,
        msg::NoFiles,
        msg::PrintDiskError,
        msg::OnlyReadOnly,
        msg::AlreadyDeleted,
        msg::OverlayFile,
        msg::UnableCopy,
        msg::InvalidFileName,
        msg::UnableRename,
        msg::UnableBrowse,
        msg::NoteSizeMax,
        msg::NoteDataLost,
        "A message of a caller that is far too long for a single row of the box",
    };
    // Sixty characters without a blank are wider than the 43 columns inside the box and offer no
    // place to wrap, so the text has to be cut in mid-word.
    const std::string unbroken(60, 'X');
    std::vector<const char *> messages(std::begin(all), std::end(all));
    // The vector stores bare pointers, so unbroken must stay alive and unchanged until the loop is
    // over.
    messages.push_back(unbroken.c_str());
    for (const char *m : messages) {
        start_with({"k"});
        show_error(m);
        ASSERT_EQ(at_key.size(), 1u);
        const Grid &g = at_key[0];
        // The borders are whole, the row above the text and the column before it blank.
        // clang-format off
        EXPECT_TRUE(screen_shows(g, {18, 9, 19, 14}, {"╓─", "║ ", "║ ", "║ ", "║ ", "╙─"})) << m;
        // With the left edge checked above, this covers both side borders over the full height; a
        // text running one cell too far would overwrite column 62.
        EXPECT_TRUE(screen_shows(g, {62, 9, 62, 14}, {"╖", "║", "║", "║", "║", "╜"})) << m;
        // clang-format on
        EXPECT_TRUE(screen_shows(g, {19, 10, 61, 10}, {std::string(43, ' ')})) << m;
        // The text read back from rows 11 and 12 is the message.
        std::string row11 = trim(cell_text(g, 19, 11, 43));
        // trim also removes the indent of a continued row, so the two rows can be joined as plain
        // text.
        std::string row12 = trim(cell_text(g, 19, 12, 43));
        // Wrapping at a blank drops that blank from the screen, so it is put back when the rows
        // are joined: "0020 - Not Enough Memory for this" + " " + "Function !". The unbroken text
        // lost nothing at its cut and is joined directly. An empty row 12 means the message fitted
        // on one row.
        bool blanks = std::string(m).find(' ') != std::string::npos;
        std::string shown = row12.empty() ? row11 : row11 + (blanks ? " " : "") + row12;
        EXPECT_EQ(shown, trim(m)) << m;
    }
}

// The number and its dash take 7 columns, so a continued row starts 7 columns further right, at
// column 27 instead of 20. The first message has 44 characters and wraps; the second has 41, which
// exactly fills columns 20 to 60 and stays on one row.
TEST_F(Dialogs, LongMessagesWrapUnderTheirText) {
    start_with({"k", "k"});
    show_error(msg::NoMemory);
    show_error(msg::DiskFull);
    ASSERT_EQ(at_key.size(), 2u);
    // clang-format off
    EXPECT_TRUE(screen_shows(at_key[0], {18, 11, 62, 12}, {
        "║ 0020 - Not Enough Memory for this         ║",
        "║        Function !                         ║",
    }));
    EXPECT_TRUE(screen_shows(at_key[1], {18, 11, 62, 12}, {
        "║ 0017 - Disk is Full -- No More Free Space ║",
        "║                                           ║",
    }));
    // clang-format on
}

TEST_F(Dialogs, BeforeTheScreenMessagesWaitForStandardError) {
    // fresh_program is called directly in place of start_with, so the screen is not set up yet and
    // show_error has nowhere to draw. It queues the text, one line per message in call order, and
    // must not wait for a key.
    term = &fresh_program({"x"});
    Grid before = grid_copy();
    show_error(msg::FilenamesAlloc);
    show_error(msg::NoFiles);
    EXPECT_EQ(std::string(pending_startup_messages()),
              std::string(msg::FilenamesAlloc) + "\n" + msg::NoFiles + "\n");
    EXPECT_EQ(term->keys_read, 0u);
    EXPECT_EQ(grid_copy(), before);
    // The reset empties the queue, so messages of one run do not turn up in the next.
    dialogs_reset();
    EXPECT_EQ(std::string(pending_startup_messages()), "");
}

TEST_F(Dialogs, BoxesShowWithoutHeapMemory) {
    start_with({"k", "y"});
    Grid before = grid_copy();
    // From here on requests to the memory layer fail. The boxes must still save and restore what
    // they cover, because the message about lack of memory is itself shown in one.
    mem_fail_always(true);
    show_error(msg::NoMemory);
    EXPECT_EQ(ask_yes_no(msg::NoteDataLost), 'Y');
    status_box(" Loading  ", 0);
    Grid status = grid_copy();
    status_box(nullptr, 2);
    // Switched back before the assertions: a failing ASSERT leaves the test at once and would
    // otherwise leave allocation failing for the tests after it.
    mem_fail_always(false);
    ASSERT_EQ(at_key.size(), 2u);
    EXPECT_EQ(cell_text(at_key[0], 20, 11, 33), "0020 - Not Enough Memory for this");
    EXPECT_EQ(cell_text(status, 35, 11, 10), " Loading  ");
    EXPECT_EQ(grid_copy(), before);
}

// Mode 0 saves the cells and opens the box, mode 1 replaces the text and mode 2 puts the saved
// cells back. Mode 1 must not save again, or closing would restore a picture of the box itself.
TEST_F(Dialogs, StatusBoxKeepsWhatModeZeroFound) {
    start_with({});
    Grid before = grid_copy();
    status_box(" Loading  ", 0);
    Grid open = grid_copy();
    EXPECT_EQ(changes_outside(before, 34, 10, 46, 12), 0);
    // clang-format off
    EXPECT_TRUE(screen_shows(open, {34, 10, 46, 12}, {
        "╓───────────╖",
        "║ Loading   ║",
        "╙───────────╜",
    }, {
        "sssssssssssss",
        "smmmmmmmmmmms",
        "sssssssssssss",
    }, PairLetters));
    // clang-format on
    status_box(" Sorting  ", 1);
    status_box(" Matching ", 1);
    EXPECT_TRUE(screen_shows(grid_copy(), {34, 11, 46, 11}, {"║ Matching  ║"}));
    // Three characters overwrite the first three of " Matching ", leaving "tching " behind. Texts
    // for this box are therefore padded to ten columns.
    status_box(" Pr", 1); // a shorter text leaves the end of the old one
    EXPECT_TRUE(screen_shows(grid_copy(), {34, 11, 46, 11}, {"║ Prtching  ║"}));
    EXPECT_EQ(changes_outside(before, 34, 10, 46, 12), 0);
    status_box(nullptr, 2);
    EXPECT_EQ(grid_copy(), before);
    // Closed: mode 1 and mode 2 draw nothing; other modes do nothing.
    status_box(" Printing ", 1);
    status_box(nullptr, 2);
    status_box(" Printing ", 3);
    EXPECT_EQ(grid_copy(), before);
}

TEST_F(Dialogs, StatusBoxTextsReachTheScreenAtOnce) {
    // A long step runs after the status box is drawn, with no key read to flush it: what the
    // terminal shows is the last flush.
    start_with({});
    status_box(" Loading  ", 0);
    // The snapshot's text is in code page bytes, not UTF-8: \xba is the double vertical line that
    // the pictures write as "║".
    EXPECT_EQ(term->last.text(34, 11, 13), "\xba Loading   \xba");
    status_box(" Sorting  ", 1);
    EXPECT_EQ(term->last.text(35, 11, 10), " Sorting  ");
    status_box(nullptr, 2);
}

} // namespace
} // namespace tvx::test
