// A directory that cannot be listed is not an empty one, and a database that cannot be read is
// not a damaged one: the program says why, shows what it can, and saves over nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "support/real_component.h"
#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

using namespace keys;

const std::string Db = db_header(16, 1) + note_record(Alpha, "root's note", 16);
const std::string NotListed = "1031 - Invalid Path Name Entered !: Permission denied";
const std::string NotRead = "1011 - Error While Saving Notes !: TAMRO###.DB: Permission denied";

// Runs fn in a child process; its result, or -1 when it did not end normally.
int in_child(const std::function<int()> &fn) {
    pid_t pid = fork();
    if (pid == 0) _exit(fn());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The user's directory (nobody's) holds alpha.txt, and "locked" beside it, the user's too, which
// the user may enter and write but not list (mode 0311), holds a file with its note.
struct Unreadable : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        REQUIRE_ROOT("gives the directories to another user and runs the program as them");
        dir.write("alpha.txt", "a");
        dir.mkdir("locked");
        dir.write("locked/alpha.txt", "a");
        dir.write("locked/TAMRO###.DB", Db);
        ASSERT_EQ(chmod(dir.sub("locked").c_str(), 0311), 0);
        ASSERT_EQ(chown(dir.sub("locked").c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(dir.path.c_str(), 65534, 65534), 0);
    }
    void TearDown() override { chmod(dir.sub("locked").c_str(), 0755); }
};

TEST_F(Unreadable, ADirectoryThatCannotBeListedIsRefusedAndKeepsItsNotes) {
    const std::string path = dir.path;
    int failed = as_unprivileged([&] {
        // Change Path to it is refused with the cause, as for a path that is not there: the
        // directory listed stays, and the Quit saves nothing into the other one.
        SessionResult r =
            run_session({F3, erase(path.size()), "locked", Enter, Home, Esc, Left, Enter, "y"});
        if (times_shown(r, NotListed) != 1) return 1;
        if (r.screens.back().text(2, 3, 12) != Alpha) return 2;
        if (r.status != 0) return 3;
        // Started in it: the message, then the end.
        if (chdir("locked") != 0) return 4;
        r = run_session({Home});
        if (message_box_text(r.screens[0]) != NotListed || r.status != 1) return 5;
        ScriptRun s = run_script(RunMode::List);
        if (s.status != 1 || !s.out.empty() || s.err != "tamrovex: " + NotListed + "\n") return 6;
        return 0;
    });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(dir.read("locked/TAMRO###.DB"), Db);
}

TEST_F(Unreadable, ADirectoryWhoseListingFailedCanBeLeft) {
    // The directory listed is made unlistable while the program runs; New then lists it again.
    dir.mkdir("OTHER");
    dir.write("OTHER/beta.doc", "b");
    const std::string path = dir.path;
    int failed = as_unprivileged([&] {
        SessionResult r =
            run_session({Home, Esc, "F", Down, Down, Enter, "y", " ", Esc, F3, erase(path.size()),
                         path + "/OTHER", Enter, Home, Esc, Left, Enter, "y"},
                        [&](std::size_t key, const ScreenSnapshot &) {
                            if (key == 1) chmod(path.c_str(), 0311);
                        });
        chmod(path.c_str(), 0755);
        if (times_shown(r, NotListed) != 1) return 1;
        // Change Path leaves it without a save, and Quit asks nothing more.
        if (r.screens[13].text(2, 3, 12) != "BETA    .DOC") return 2;
        if (times_shown(r, "0016 - Notes Not Saved ! Exit Anyway ?") != 0) return 3;
        return r.status;
    });
    EXPECT_EQ(failed, 0);
}

TEST_F(Unreadable, NoFileHandleLeftIsNoEmptyDirectory) {
    ASSERT_EQ(chdir(dir.sub("locked").c_str()), 0);
    ASSERT_EQ(chmod(".", 0755), 0);
    for (const char *text : {static_cast<const char *>(nullptr), "x"}) {
        int failed = in_child([&] {
            // A run with handles enough first, so that the sanitizers have what they need.
            if (run_script(RunMode::List).status != 0) return 8;
            // No handle is left, so that the listing finds none.
            auto leave_none = [] {
                int lowest = dup(0);
                close(lowest);
                rlimit limit{};
                getrlimit(RLIMIT_NOFILE, &limit);
                limit.rlim_cur = static_cast<rlim_t>(lowest);
                setrlimit(RLIMIT_NOFILE, &limit);
            };
            ScriptRun s = text ? run_script(RunMode::Note, "alpha.txt", text, leave_none)
                               : run_script(RunMode::List, "", nullptr, leave_none);
            if (s.status != 1 || !s.out.empty()) return 1;
            if (s.err.find("Too many open files") == std::string::npos) return 2;
            return 0;
        });
        EXPECT_EQ(failed, 0) << (text ? "--note" : "--list");
        EXPECT_EQ(dir.read("locked/TAMRO###.DB"), Db);
        EXPECT_FALSE(dir.exists("locked/TAMRO###.001"));
    }
}

TEST_F(Unreadable, ADatabaseThatCannotBeReadIsShownReadOnly) {
    // Root's database in the user's directory, which the user may not read.
    dir.write("TAMRO###.DB", Db);
    ASSERT_EQ(chmod(dir.sub("TAMRO###.DB").c_str(), 0600), 0);
    int failed = as_unprivileged([] {
        // Told at the load and at every save, which moves nothing aside; and another program
        // may take the lock meanwhile, for this one saves nothing.
        bool lock_free = false;
        SessionResult r = run_session({"mine", F2, "z", Esc, Left, Enter, "y", " ", "y"},
                                      [&](std::size_t key, const ScreenSnapshot &) {
                                          if (key != 1) return;
                                          int fd = open(".", O_RDONLY | O_DIRECTORY);
                                          lock_free = flock(fd, LOCK_EX | LOCK_NB) == 0;
                                          close(fd);
                                      });
        if (!lock_free) return 7;
        if (message_box_text(r.screens[0]) != NotRead) return 1;
        if (r.screens[1].text(2, 3, 12) != Alpha) return 2;
        if (times_shown(r, NotRead) != 3) return 3; // the load, F2 and the Quit
        if (times_shown(r, "0016 - Notes Not Saved ! Exit Anyway ?") != 1) return 4;
        // Ended all the same: the typed note is kept in a recovery file (or said to be lost).
        if (r.status != 3) return 5;
        // The script modes give status 1 with the cause, and write nothing.
        for (const char *text : {static_cast<const char *>(nullptr), "x"}) {
            ScriptRun s =
                text ? run_script(RunMode::Note, "alpha.txt", text) : run_script(RunMode::List);
            // Nothing is being saved: the script modes say the database cannot be read.
            if (s.status != 1 || !s.out.empty() ||
                s.err != "tamrovex: cannot read 'TAMRO###.DB': Permission denied\n")
                return 6;
        }
        return 0;
    });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(dir.read("TAMRO###.DB"), Db);
    EXPECT_FALSE(dir.exists("TAMRO###.001"));
}

} // namespace
} // namespace tvx::test
