// Two programs in one directory: the first keeps the notes, the second is told and can only
// read them, so that neither save throws away what the other saved.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "support/host_faults.h"
#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

using namespace keys;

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
        // Its save writes over nothing of the first's: its notes go to a recovery file.
        if (box_row(r.screens[4], 11) != "1017 - Your Notes Kept in Recovery File !") _exit(3);
        if (files_in(dir.sub("state/tamrovex")).size() != 1) _exit(5);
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
    const std::string first_save = Header + note_record(Alpha, "A1") + note_record(Beta, "");
    int second = -1;
    // The first program saves, the second starts, types and tries to save, then the first
    // goes on and quits.
    SessionResult r = run_session({"A1", F2, Down, "more", Esc, Left, Enter, "y"},
                                  [&](std::size_t key, const ScreenSnapshot &) {
                                      if (key == 2) second = second_program(first_save, dir);
                                  });
    EXPECT_EQ(second, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("TAMRO###.DB"),
              Header + note_record(Alpha, "A1") + note_record(Beta, "  more"));

    // With the first program gone, the next one keeps the notes again.
    SessionResult next = run_session({Down, Down, "C", F2, Home});
    EXPECT_EQ(box_row(next.screens[0], 11), "");
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(dir.read("TAMRO###.DB"), Header + note_record(Alpha, "A1") +
                                           note_record(Beta, "  more") +
                                           note_record(std::string("TAMRO###.DB\0", 12), "C"));
}

// The directory's lock as another program holds it (a script, say), until released.
struct HeldLock {
    explicit HeldLock(const std::string &dir) : fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY)) {
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { release(); }
    void release() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    int fd;
};

std::string message(const ScreenSnapshot &s) {
    std::string second = box_row(s, 12);
    return box_row(s, 11) + (second.empty() ? "" : " " + second.substr(7));
}

TEST(SharedDirectory, AReadOnlyProgramMergesOnceTheLockIsFreeAndKeepsItsNotesApartWhileItIsNot) {
    struct Case {
        const char *what;
        bool released;
        bool changed;        // the database saved anew by the other program meanwhile
        std::string refusal; // what F2 says ("": it saves)
    };
    const Case cases[] = {
        {"lock free, database as loaded", true, false, ""},
        // Merged as any save is: the same note changed there is asked about; nobody answers
        // (the session ends), so the file's text stays and the typed one is kept apart.
        {"lock free, database saved since", true, true,
         "1016 - Notes File Changed on Disk : Merge ?"},
        {"lock still held", false, false, "1017 - Your Notes Kept in Recovery File !"},
    };
    const std::string loaded = Header + note_record(Alpha, "A1");
    const std::string theirs = Header + note_record(Alpha, "theirs");
    for (const Case &c : cases) {
        TempDir dir;
        ScopedEnv state("XDG_STATE_HOME", dir.sub("state").c_str());
        dir.write("alpha.txt", "a");
        dir.write("TAMRO###.DB", loaded);
        HeldLock other(dir.path);
        SessionResult r =
            run_session({"z", End, "!", F2, Home}, [&](std::size_t key, const ScreenSnapshot &) {
                if (key != 1) return;
                if (c.released) other.release();
                if (c.changed) {
                    dir.write("TAMRO###.DB.new", theirs);
                    rename(dir.sub("TAMRO###.DB.new").c_str(), dir.sub("TAMRO###.DB").c_str());
                }
            });
        EXPECT_EQ(box_row(r.screens[0], 11), "1014 - Notes in Use by Another TAMROVEX :") << c.what;
        EXPECT_EQ(message(r.screens[4]), c.refusal) << c.what;
        if (c.refusal.empty()) {
            EXPECT_EQ(dir.read("TAMRO###.DB"), Header + note_record(Alpha, "A1             !"))
                << c.what;
            EXPECT_EQ(r.status, 0) << c.what;
        } else {
            EXPECT_EQ(dir.read("TAMRO###.DB"), c.changed ? theirs : loaded) << c.what;
            EXPECT_EQ(r.status, 3) << c.what; // the typed note kept in a recovery file
        }
    }
}

TEST(SharedDirectory, ScriptsThatWriteWaitForTheLockAndThoseThatReadNeedNone) {
    TempDir dir;
    dir.write("alpha.txt", "a");
    const std::string db = Header + note_record(Alpha, "A1");
    dir.write("TAMRO###.DB", db);
    {
        HeldLock other(dir.path);
        // A few seconds on the program's clock (a virtual one here), then it gives up.
        ScriptRun set = run_script(RunMode::Note, "alpha.txt", "new");
        EXPECT_EQ(set.status, 1);
        EXPECT_EQ(set.err, "tamrovex: 1014 - Notes in Use by Another TAMROVEX : Read Only !\n");
        EXPECT_GE(clock_now_ms(), 3000u);
        EXPECT_LE(clock_now_ms(), 4000u);
        EXPECT_EQ(dir.read("TAMRO###.DB"), db);
        // Reading needs no lock: whole output, status 0.
        ScriptRun list = run_script(RunMode::List);
        EXPECT_EQ(list.status, 0);
        EXPECT_EQ(list.out, "alpha.txt\tA1\n");
        EXPECT_EQ(list.err, "");
        ScriptRun note = run_script(RunMode::Note, "alpha.txt");
        EXPECT_EQ(note.status, 0);
        EXPECT_EQ(note.out, "A1\n");
        EXPECT_EQ(note.err, "");
    }
    // A lock let go of during the wait is taken, on the real clock.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        HeldLock other(dir.path);
        char c = 1;
        if (write(ready[1], &c, 1) != 1) _exit(1);
        usleep(300 * 1000);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ScriptRun set = run_script(RunMode::Note, "alpha.txt", "new", [] { clock_use_virtual(false); });
    clock_use_virtual(true);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(dir.read("TAMRO###.DB"), Header + note_record(Alpha, "new"));
}

} // namespace
} // namespace tvx::test
