// Another program changes the notes file while this one has it open (replaces it, writes into
// it, deletes it): every save merges, never writes over what it did not read.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/notes_merge_cases.h"
#include "app/session_fixture.h"
#include "store/notes_recovery.h"
#include "support/session_files.h"

namespace tvx::test {
namespace {

using namespace keys;

const std::string KeptApart = "1017 - Your Notes Kept in Recovery File !";

enum class Other { Replaces, WritesInPlace, Deletes };

// What another program does to the notes file.
void other_side(const TempDir &dir, Other how, const std::string &bytes = "",
                const std::string &folder = "") {
    const std::string db = dir.sub(folder + "TAMRO###.DB");
    if (how == Other::Deletes) {
        ASSERT_EQ(unlink(db.c_str()), 0);
    } else if (how == Other::Replaces) {
        dir.write(folder + "other.tmp", bytes);
        ASSERT_EQ(rename(dir.sub(folder + "other.tmp").c_str(), db.c_str()), 0);
    } else {
        int fd = open(db.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
}

ino_t inode(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct NotesMerge : ThreeFileSession {
    void SetUp() override {
        ThreeFileSession::SetUp();
        dir.write("TAMRO###.DB", Loaded);
    }
    std::string state() const { return dir.sub("state/tamrovex"); }
    ScopedEnv xdg{"XDG_STATE_HOME", dir.sub("state").c_str()};
};

TEST_F(NotesMerge, EverySaveMergesAFileReplacedOrWrittenInPlace) {
    for (Other how : {Other::Replaces, Other::WritesInPlace}) {
        for (const MergingSave &s : every_merging_save()) {
            dir.write("TAMRO###.DB", Loaded);
            std::string after;
            SessionResult r = run_session(s.keys, [&](std::size_t key, const ScreenSnapshot &) {
                if (key == 1) other_side(dir, how, TheirChange);
                if (s.done && key == s.done) after = dir.read("TAMRO###.DB");
            });
            if (!s.done) after = dir.read("TAMRO###.DB");
            EXPECT_EQ(r.status, 0) << s.what;
            EXPECT_EQ(after, s.file)
                << s.what << (how == Other::Replaces ? " replaced" : " in place");
            EXPECT_TRUE(files_in(state()).empty()) << s.what;
        }
    }
}

// What the other side changed shows in the list as soon as an F2 has merged it.
TEST_F(NotesMerge, TheirNotesShowInTheListAfterF2) {
    SessionResult r = run_session({"x", F2, Home}, [&](std::size_t key, const ScreenSnapshot &) {
        if (key == 1) other_side(dir, Other::Replaces, TheirChange);
    });
    ASSERT_GE(r.screens.size(), 3u);
    const ScreenSnapshot &after = r.screens[2]; // the key read after F2
    EXPECT_EQ(after.text(17, 3, 2), "x0");
    EXPECT_EQ(after.text(17, 4, 2), "b1");
    EXPECT_EQ(after.text(17, 5, 2), "r1");
}

TEST_F(NotesMerge, NothingTypedLeavesTheOtherSidesFileAsItIs) {
    // Their file keeps a record of a file not listed here and a blank one: written again by
    // this program, neither would stay.
    const std::string theirs = Header + note_record(Beta, "") + note_record("GONE    .TXT", "g") +
                               note_record(Alpha, "a1");
    struct Case {
        const char *what;
        Other how;
        std::vector<std::string> keys;
    };
    const Case cases[] = {{"replaced, Quit", Other::Replaces, with_quit({Home})},
                          {"in place, F2", Other::WritesInPlace, {Home, F2, Home}},
                          {"deleted, Quit", Other::Deletes, with_quit({Home})},
                          {"deleted, F2", Other::Deletes, {Home, F2, Home}}};
    for (const Case &c : cases) {
        dir.write("TAMRO###.DB", Loaded);
        ino_t changed = 0;
        SessionResult r = run_session(c.keys, [&](std::size_t key, const ScreenSnapshot &) {
            if (key != 0) return;
            other_side(dir, c.how, theirs);
            changed = inode(dir.sub("TAMRO###.DB"));
        });
        EXPECT_EQ(r.status, 0) << c.what;
        if (c.how == Other::Deletes) {
            EXPECT_FALSE(dir.exists("TAMRO###.DB")) << c.what;
        } else {
            EXPECT_EQ(dir.read("TAMRO###.DB"), theirs) << c.what;
            EXPECT_EQ(inode(dir.sub("TAMRO###.DB")), changed) << c.what;
        }
    }
}

TEST_F(NotesMerge, ASaveOfTheBytesOnDiskWritesNothing) {
    // Quit would write the file as it is; F2 writes every row (and so a new file).
    struct Case {
        const char *what;
        std::vector<std::string> keys;
        bool written;
    };
    const Case cases[] = {{"Quit", with_quit({Home}), false}, {"F2", {F2}, true}};
    for (const Case &c : cases) {
        dir.write("TAMRO###.DB", Loaded);
        const ino_t before = inode(dir.sub("TAMRO###.DB"));
        int held = open(dir.sub("TAMRO###.DB").c_str(), O_RDONLY); // its inode is not reused
        SessionResult r = run_session(c.keys);
        close(held);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(inode(dir.sub("TAMRO###.DB")) != before, c.written) << c.what;
        EXPECT_EQ(dir.read("TAMRO###.DB"), Loaded) << c.what; // the hang-up after F2 compacts
    }
}

TEST_F(NotesMerge, ANoteChangedOnBothSidesIsAskedAbout) {
    // ALPHA "x0" here, "t0" there (or the file deleted); BETA changed there only.
    const std::string theirs = Header + note_record(Alpha, "t0") + note_record(Beta, "b1");
    struct Case {
        const char *what;
        Other how;
        const char *answer;
        std::string file; // the database once the question is answered
        std::string kept; // the recovery file ("": none)
    };
    const Case cases[] = {
        {"Y merges, this side's text", Other::Replaces, "y",
         Header + note_record(Alpha, "x0") + note_record(Beta, "b1") + note_record(Readme, "") +
             DbRow,
         ""},
        {"N keeps both", Other::WritesInPlace, "n", theirs,
         Header + note_record(Alpha, "x0") + note_record(Beta, "b0")},
        {"deleted, Y writes what was typed", Other::Deletes, "y",
         Header + note_record(Alpha, "x0") + note_record(Beta, "") + note_record(Readme, "") +
             DbRow,
         ""},
        {"deleted, N keeps both", Other::Deletes, "n", "",
         Header + note_record(Alpha, "x0") + note_record(Beta, "b0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("TAMRO###.DB", Loaded);
        for (const std::string &f : files_in(state()))
            unlink(f.c_str());
        std::string file = "unread";
        // x, F2, the answer, (N: a key for 1017), then Esc and Quit without saving again.
        std::vector<std::string> keys = {"x", F2, c.answer};
        if (c.kept.size()) keys.push_back(Enter);
        keys.push_back(Home);
        SessionResult r = run_session(keys, [&](std::size_t key, const ScreenSnapshot &) {
            if (key == 1) other_side(dir, c.how, theirs);
            if (key == keys.size() - 1)
                file = dir.exists("TAMRO###.DB") ? dir.read("TAMRO###.DB") : "";
        });
        EXPECT_TRUE(shown(r, 20, 11, Merge));
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(shown(r, 20, 11, KeptApart), !c.kept.empty());
        std::vector<std::string> kept = files_in(state());
        if (c.kept.empty()) {
            EXPECT_EQ(r.status, 0);
            EXPECT_TRUE(kept.empty());
        } else {
            // The hang-up at the end asks nobody: the clash goes to a second recovery file.
            EXPECT_EQ(r.status, 3);
            std::vector<std::string> contents;
            for (const std::string &f : kept)
                contents.push_back(file_bytes(f));
            std::sort(contents.begin(), contents.end());
            EXPECT_EQ(contents,
                      (std::vector<std::string>{Header + note_record(Alpha, "x0"), c.kept}));
        }
    }
}

TEST_F(NotesMerge, AHangUpMergesWhatItCanAndKeepsTheClashApart) {
    // In a directory whose name would set the terminal's title.
    const std::string folder = "odd\x1b]2;title\a/";
    dir.mkdir(folder);
    write_three_files(dir, folder);
    dir.write(folder + "TAMRO###.DB", Loaded);
    ASSERT_EQ(chdir(dir.sub(folder).c_str()), 0);
    const std::string theirs = Header + note_record(Alpha, "t0") + note_record(Beta, "b1");
    SessionResult r =
        run_session({"x", Enter, Enter, "r"}, [&](std::size_t key, const ScreenSnapshot &) {
            if (key == 3) other_side(dir, Other::Replaces, theirs, folder);
        });
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    EXPECT_EQ(r.status, 3);
    // Their ALPHA stays, their BETA is taken, README typed here is added.
    EXPECT_EQ(dir.read(folder + "TAMRO###.DB"), Header + note_record(Alpha, "t0") +
                                                    note_record(Beta, "b1") +
                                                    note_record(Readme, "r"));
    std::vector<std::string> kept = files_in(state());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(file_bytes(kept[0]), Header + note_record(Alpha, "x0"));
    // Standard error will say so, the names escaped as --list writes them.
    const std::string said = unsaved_notes_report();
    EXPECT_NE(said.find("odd\\x1b]2;title\\x07 was changed by another program; this "
                        "program's notes that clash with it are kept in "),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
}

TEST_F(NotesMerge, ANoteOfAFileMadeSinceTheListingIsCarriedByEverySave) {
    const std::string added = note_record("NEW     .TXT", "n1");
    std::string first, second;
    SessionResult r =
        run_session({"x", F2, "y", F2, Home}, [&](std::size_t key, const ScreenSnapshot &) {
            if (key == 1) other_side(dir, Other::WritesInPlace, Loaded + added);
            if (key == 2) first = dir.read("TAMRO###.DB");
            if (key == 4) second = dir.read("TAMRO###.DB");
        });
    EXPECT_EQ(first, Header + note_record(Alpha, "x0") + note_record(Beta, "b0") +
                         note_record(Readme, "") + DbRow + added);
    EXPECT_EQ(second, Header + note_record(Alpha, "xy") + note_record(Beta, "b0") +
                          note_record(Readme, "") + DbRow + added);
    EXPECT_EQ(dir.read("TAMRO###.DB"),
              Header + note_record(Alpha, "xy") + note_record(Beta, "b0") + added);

    // Once a file of the table takes the name (ALPHA.TXT renamed NEW.TXT), its note is the one.
    dir.write("TAMRO###.DB", Loaded);
    std::vector<std::string> keys = {"x", F2, Esc, "U", Down, Down, Enter};
    for (char c : std::string("new.txt"))
        keys.push_back(std::string(1, c));
    keys.insert(keys.end(), {Enter, Esc, Esc});
    run_session(keys, [&](std::size_t key, const ScreenSnapshot &) {
        if (key == 1) other_side(dir, Other::WritesInPlace, Loaded + added);
    });
    EXPECT_EQ(dir.read("TAMRO###.DB"),
              Header + note_record(Beta, "b0") + note_record("NEW     .TXT", "x0"));
}

TEST_F(NotesMerge, AFileBeingWrittenWhileItIsReadIsReadAgain) {
    // The writer has put the header and half a record when the program reads it, and the rest
    // a moment after the matching's read: not a damaged file kept aside with 1013.
    const std::string whole = Header + note_record(Alpha, "a0") + note_record(Beta, "b0");
    dir.write("TAMRO###.DB", whole.substr(0, 2 + 20));
    int in = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(in, dir.sub("TAMRO###.DB").c_str(), IN_ACCESS), 0);
    std::thread writer([&] {
        // The program reads the file three times, 50 ms apart, before it takes it for damaged:
        // above the other threads (root may), the writer is not kept waiting by a busy machine.
        sched_param top{};
        top.sched_priority = 1;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &top);
        inotify_event events[8];
        for (int reads = 0; reads < 2;) { // the header's read, then the matching's
            ssize_t n = read(in, events, sizeof events);
            if (n <= 0) break;
            reads += static_cast<int>(n / sizeof(inotify_event));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        other_side(dir, Other::WritesInPlace, whole);
    });
    SessionResult r = run_session({Home});
    writer.join();
    close(in);
    EXPECT_EQ(r.screens[0].text(17, 3, 2), "a0");
    EXPECT_EQ(r.screens[0].text(17, 4, 2), "b0");
    EXPECT_FALSE(shown(r, 20, 11, "1013"));
    EXPECT_FALSE(dir.exists("TAMRO###.001"));
    EXPECT_EQ(dir.read("TAMRO###.DB"), whole);
}

TEST_F(NotesMerge, AnOpenALeaseHoldsIsTriedAgain) {
    // As smbd holds a kernel oplock for a client: the open is refused (EAGAIN) until the
    // holder has written what its client had cached and let go.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGIO, &ignore, &old);
    int fd = open(dir.sub("TAMRO###.DB").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fcntl(fd, F_SETLEASE, F_WRLCK), 0);
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string flushed = Header + note_record(Alpha, "a0") + note_record(Beta, "cached");
        ASSERT_EQ(pwrite(fd, flushed.data(), flushed.size(), 0),
                  static_cast<ssize_t>(flushed.size()));
        fcntl(fd, F_SETLEASE, F_UNLCK);
    });
    SessionResult r = run_session({Home});
    holder.join();
    close(fd);
    sigaction(SIGIO, &old, nullptr);
    EXPECT_EQ(r.screens[0].text(17, 4, 6), "cached");
    EXPECT_FALSE(shown(r, 20, 11, "1013"));
    EXPECT_FALSE(dir.exists("TAMRO###.001"));
}

} // namespace
} // namespace tvx::test
