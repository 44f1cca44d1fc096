// What the notes database can be besides a database: far too large, endless, not a file at
// all; and what a refused allocation does. The load always ends, holds only what the table
// needs, and every failure is a message.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "dialogs/critical_error.h"
#include "dialogs/messages.h"
#include "platform/base/critical.h"
#include "store/directory_state.h"
#include "store/notes_db.h"
#include "store/store_fixture.h"
#include "support/host_faults.h"
#include "support/real_component.h"

namespace tvx::test {
namespace {

// Peak memory of this process so far, in KiB.
long peak_kib() {
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Runs fn in a child process that is killed after seconds; its result, or -1 when it was
// killed or crashed.
int bounded(int seconds, const std::function<int()> &fn) {
    pid_t pid = fork();
    if (pid == 0) {
        alarm(static_cast<unsigned>(seconds));
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct NotesLimits : StoreTest {
    void load() {
        open_notes_db();
        ASSERT_EQ(load_table_shown(), TableLoad::Loaded);
        ASSERT_NE(match_shown(), MatchResult::NoMemory);
    }
};

TEST_F(NotesLimits, SomethingThatIsNotAFileIsNeitherReadNorReplaced) {
    REQUIRE_ROOT("makes a device node");
    struct Case {
        const char *what;
        std::function<void()> make;
        bool (*still)(const struct stat &);
    };
    const Case cases[] = {
        {"a FIFO", [] { mkfifo("TAMRO###.DB", 0644); },
         [](const struct stat &st) { return S_ISFIFO(st.st_mode); }},
        // A zero device of the test's own, never the system's: a save that wrongly followed the
        // link would put a file in its place.
        {"a link to a zero device",
         [] {
             mknod("zero", S_IFCHR | 0666, makedev(1, 5));
             symlink("zero", "TAMRO###.DB");
         },
         [](const struct stat &st) { return S_ISLNK(st.st_mode); }},
        {"a directory", [] { mkdir("TAMRO###.DB", 0755); },
         [](const struct stat &st) { return S_ISDIR(st.st_mode); }},
    };
    for (const Case &c : cases) {
        dir.write("A.TXT", "");
        c.make();
        int result = bounded(10, [this] {
            start({"k"});
            open_notes_db();
            if (Directory.NotesHandle != -1 || load_table_shown() != TableLoad::Loaded ||
                match_shown() != MatchResult::NoDatabase)
                return 1;
            set_note(static_cast<std::size_t>(find("A.TXT")), "typed");
            if (save_shown(0) || messages != std::vector<std::string>{msg::NotesSaveError})
                return 2;
            return 0;
        });
        EXPECT_EQ(result, 0) << c.what;
        struct stat st {};
        ASSERT_EQ(lstat("TAMRO###.DB", &st), 0) << c.what;
        EXPECT_TRUE(c.still(st)) << c.what;
        if (S_ISDIR(st.st_mode))
            rmdir("TAMRO###.DB");
        else
            unlink("TAMRO###.DB");
        if (lstat("zero", &st) == 0) {
            EXPECT_TRUE(S_ISCHR(st.st_mode)) << c.what;
        }
        unlink("zero");
    }
}

TEST_F(NotesLimits, AThreeGigabyteDatabaseIsReadAsAStream) {
    // On tmpfs where there is one: there the holes read without filling the page cache.
    std::unique_ptr<TempDir> tmpfs;
    {
        ScopedEnv tmpdir("TMPDIR",
                         access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR"));
        tmpfs = std::make_unique<TempDir>();
    }
    TempDir &sparse = *tmpfs;
    start({"k"});
    sparse.write("A.TXT", "");
    // NoteSize 255, one real record, then holes: a sparse file that costs no disk.
    std::string head = std::string("\xff\x01", 2) + db_record("A.TXT", "found", 255);
    sparse.write("TAMRO###.DB", head);
    const off_t size = 3LL << 30;
    ASSERT_EQ(truncate("TAMRO###.DB", size), 0);
    // Written long ago: damaged as it stands, not a writer in the middle of it.
    timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "TAMRO###.DB", old, 0), 0);
    long before = peak_kib();
    load();
    EXPECT_LT(peak_kib() - before, 64L * 1024) << "KiB more at the peak";
    EXPECT_EQ(note(static_cast<std::size_t>(find("A.TXT"))), padded("found", 255));
    // The save keeps the whole file aside (it ends inside a record) and writes a small one.
    ASSERT_TRUE(save_shown(1));
    EXPECT_EQ(messages, std::vector<std::string>{"1013 - Damaged Notes File Kept as"});
    struct stat st {};
    ASSERT_EQ(stat("TAMRO###.001", &st), 0);
    EXPECT_EQ(st.st_size, size);
    EXPECT_EQ(sparse.read("TAMRO###.DB"), head);
}

TEST_F(NotesLimits, AReadErrorMeansTheDatabaseIsKeptBeforeTheSave) {
    start({"k", "k"});
    install_critical_error_handler();
    dir.write("A.TXT", "");
    const std::string old = std::string("\x10\x01", 2) + db_record("A.TXT", "unread", 16);
    dir.write("TAMRO###.DB", old);
    open_notes_db();
    ASSERT_EQ(load_table_shown(), TableLoad::Loaded);
    dos_inject_error(DosFaultRead, EIO); // the matching's first read
    EXPECT_EQ(match_shown(), MatchResult::Matched);
    EXPECT_EQ(note(static_cast<std::size_t>(find("A.TXT"))), padded(""));
    set_note(static_cast<std::size_t>(find("A.TXT")), "typed");
    ASSERT_TRUE(save_shown(1));
    EXPECT_EQ(messages, (std::vector<std::string>{CriticalGeneralFailureText,
                                                  "1013 - Damaged Notes File Kept as"}));
    EXPECT_EQ(dir.read("TAMRO###.001"), old);
    EXPECT_EQ(dir.read("TAMRO###.DB"),
              std::string("\x10\x01", 2) + db_record("A.TXT", "typed", 16));
}

TEST_F(NotesLimits, ARefusedAllocationIsAMessage) {
    struct Case {
        const char *what;
        int after; // allocations that succeed before the refused one
        bool saving;
        const char *message; // its first row
    };
    const Case cases[] = {{"the matching's buffers", 0, false, msg::MatchAlloc},
                          {"the matching's index", 1, false, msg::MatchAlloc},
                          {"the save's contents", 0, true, "0020 - Not Enough Memory for this"}};
    for (const Case &c : cases) {
        start({"k"});
        // Sorted by extension, B.A before A.TXT: a table out of name order, which the matching
        // needs an index for.
        dir.write("A.TXT", "");
        dir.write("B.A", "");
        const std::string old = std::string("\x10\x03", 2) + db_record("A.TXT", "old", 16);
        dir.write("TAMRO###.DB", old);
        open_notes_db();
        ASSERT_EQ(load_table_shown(), TableLoad::Loaded);
        if (c.saving) {
            ASSERT_EQ(match_shown(), MatchResult::Matched);
            mem_fail_after(c.after);
            EXPECT_FALSE(save_shown(0)) << c.what;
        } else {
            mem_fail_after(c.after);
            EXPECT_EQ(match_shown(), MatchResult::NoMemory) << c.what;
        }
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(dir.read("TAMRO###.DB"), old) << c.what;
        mem_fail_after(-1);
        dos_close(Directory.NotesHandle);
    }
}

} // namespace
} // namespace tvx::test
