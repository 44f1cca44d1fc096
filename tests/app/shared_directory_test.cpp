// Two programs in one directory: the first keeps the notes, the second is told and can only
// read them, so that neither save throws away what the other saved.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace tvx::test {
namespace {

using namespace keys;

std::string record(const std::string &field, const std::string &note) {
    return field + std::string(1, '\0') + note + std::string(16 - note.size(), ' ');
}

const std::string Header = "\x10\x01";
const std::string Alpha = "ALPHA   .TXT", Beta = "BETA    .DOC";

std::string box_row(const ScreenSnapshot &s, int row) {
    std::string t = s.text(20, row, 42);
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

// Runs a second program's session in a child process while the first one waits: 0 when it
// showed what is expected of a second program (read only, its save refused), else a code.
int second_program(const std::string &expected_db, const TempDir &dir) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_STATE_HOME", dir.sub("state").c_str(), 1); // its notes at the hang-up
        SessionResult r = run_session({"z", Down, "B's", F2, "z"});
        if (box_row(r.screens[0], 11) != "1014 - Notes in Use by Another TAMROVEX :" ||
            box_row(r.screens[0], 12) != "       Read Only !")
            _exit(1);
        if (r.screens[1].text(17, 3, 4) != "A1  ") _exit(2); // it reads what the first saved
        if (box_row(r.screens[4], 11) != "1011 - Error While Saving Notes !") _exit(3);
        if (dir.read("TAMRO###.DB") != expected_db) _exit(4);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(SharedDirectory, TheSecondProgramCanOnlyReadAndIsTold) {
    TempDir dir;
    dir.write("alpha.txt", "a");
    dir.write("beta.doc", "bb");
    const std::string first_save = Header + record(Alpha, "A1") + record(Beta, "");
    int second = -1;
    // The first program saves, the second starts, types and tries to save, then the first
    // goes on and quits.
    SessionResult r = run_session({"A1", F2, Down, "more", Esc, Left, Enter, "y"},
                                  [&](std::size_t key, const ScreenSnapshot &) {
                                      if (key == 2) second = second_program(first_save, dir);
                                  });
    EXPECT_EQ(second, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("TAMRO###.DB"), Header + record(Alpha, "A1") + record(Beta, "  more"));

    // With the first program gone, the next one keeps the notes again.
    SessionResult next = run_session({Down, Down, "C", F2, Home});
    EXPECT_EQ(box_row(next.screens[0], 11), "");
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(dir.read("TAMRO###.DB"), Header + record(Alpha, "A1") + record(Beta, "  more") +
                                           record(std::string("TAMRO###.DB\0", 12), "C"));
}

} // namespace
} // namespace tvx::test
