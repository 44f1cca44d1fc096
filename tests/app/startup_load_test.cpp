// The start-up's load runs while the logo shows: a load that has not ended when the logo's time
// is up keeps the logo up, and what the load has to say is said once the logo has gone, in the
// boxes, the order and the pictures of a load made in the open after the logo.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/base/clock.h"
#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

using namespace keys;

constexpr std::size_t LogoBackupBytes = 24 * 12 * 2;
const std::string Db = Header + note_record(Alpha, "alpha's note", 16);
const std::vector<std::string> LogoRows = {
    " T A M R O V E X   ", "       Plus        ", "    Version 3.01   ", "   Linux edition   ",
    " One line of notes ", " for each file of  ", " a directory, kept ", " in TAMRO###.DB    ",
    "                   ", " (c) TAMROVEX team ",
};

// The program on a script as run_session runs it, with turn() done after the fresh start.
SessionResult run_turned(const std::vector<std::string> &script,
                         const std::function<void(HeadlessTerminal &)> &turn) {
    SessionResult r;
    HeadlessTerminal &term = fresh_program(script);
    term.on_key_read = [&](std::size_t, const ScreenSnapshot &s) { r.screens.push_back(s); };
    turn(term);
    r.status = run_program();
    r.final_screen = term.last;
    return r;
}

bool same_picture(const ScreenSnapshot &a, const ScreenSnapshot &b) {
    return a.cells == b.cells && a.cursor_visible == b.cursor_visible &&
           a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row && a.beeps == b.beeps;
}

struct Case {
    const char *what;
    bool notes_in_use;     // another program holds the directory's lock
    int read_errno;        // the load's first read of the database fails so
    std::string first_box; // the box of the first screen read ("": the list)
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.what;
}

struct StartUpLoad : ::testing::TestWithParam<Case> {
    TempDir dir;
    int lock_fd = -1;
    void SetUp() override {
        dir.write("alpha.txt", "a");
        dir.write("beta.doc", "b");
        if (GetParam().notes_in_use) {
            lock_fd = open(".", O_RDONLY | O_DIRECTORY);
            ASSERT_EQ(flock(lock_fd, LOCK_EX | LOCK_NB), 0);
        }
    }
    void TearDown() override {
        host_faults_reset();
        if (lock_fd >= 0) close(lock_fd);
    }
    // The files as they were (a run may have saved), and what the load is to meet.
    void meet() const {
        dir.write("TAMRO###.DB", Db);
        if (GetParam().read_errno) dos_inject_error(DosFaultRead, GetParam().read_errno);
    }
};

TEST_P(StartUpLoad, HeldPastTheLogosTimeItKeepsTheLogoThenShowsAsALoadInTheOpen) {
    const std::vector<std::string> script = {Home, "x", F2, Esc, Left, Enter, "y"};
    // The load has done its work but not ended when the logo's time is up.
    bool asked = false;
    ScreenSnapshot shown;
    std::uint64_t asked_at = 0;
    SessionResult held = run_turned(script, [&](HeadlessTerminal &term) {
        meet();
        task_hold([&] {
            asked = true;
            shown = term.last;
            asked_at = clock_now_ms();
        });
    });
    ASSERT_TRUE(asked);
    EXPECT_GE(asked_at, 2500u);
    // The logo alone on the cleared screen: no main screen yet, and no box of the load.
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(shown.text(0, row, 28), std::string(28, ' ')) << row;
        EXPECT_EQ(shown.text(52, row, 28), std::string(28, ' ')) << row;
        if (row >= 8 && row < 18) {
            EXPECT_EQ(shown.text(30, row, 19), LogoRows[row - 8]) << row;
        }
    }
    // The same run with no room for the logo: the load is made in the open, after it.
    bool open_asked = false;
    SessionResult open = run_turned(script, [&](HeadlessTerminal &) {
        meet();
        mem_fail_size(LogoBackupBytes);
        task_hold([&] { open_asked = true; });
    });
    EXPECT_FALSE(open_asked) << "the load without the logo ran on a thread of its own";
    ASSERT_FALSE(held.screens.empty());
    EXPECT_EQ(message_box_text(held.screens[0]), GetParam().first_box);
    ASSERT_EQ(held.screens.size(), open.screens.size());
    for (std::size_t i = 0; i < held.screens.size(); ++i)
        EXPECT_TRUE(same_picture(held.screens[i], open.screens[i])) << "screen " << i;
    EXPECT_TRUE(same_picture(held.final_screen, open.final_screen));
    EXPECT_EQ(held.status, open.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpLoad,
    ::testing::Values(Case{"Plain", false, 0, ""},
                      // Said before the scan; the load goes on read only.
                      Case{"NotesInUse", true, 0,
                           "1014 - Notes in Use by Another TAMROVEX : Read Only !"},
                      // The critical-error box, met on the load's thread.
                      Case{"CriticalError", false, EIO, "0012 - General Device Failure !"}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.what); });

} // namespace
} // namespace tvx::test
