// Copy Selected File through whole sessions: the new record and its note, the names typed, the
// refusals, the overlay, and copies that fail part way leaving nothing behind. Every test runs
// with the kernel's copy and no-replace rename, and again with the buffer copy and the
// link-and-unlink rename that stand in for them where a file system lacks them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/base/memory.h"
#include "platform/fs/dos_copy.h"
#include "platform/fs/dosfs.h"
#include "support/host_faults.h"
#include "support/real_component.h"
#include "support/real_program.h"
#include "support/screen_picture.h"
#include "support/tmux.h"
#include "utilities/private_mount.h"
#include "utilities/utilities_fixture.h"

namespace tvx::test {
namespace {

using namespace keys;
using namespace std::string_literals;

const std::string AlphaBytes = "alpha\r\n\x1a\0bytes";

struct CopySession : UtilitySession, ::testing::WithParamInterface<bool> {
    void SetUp() override {
        dir.write("alpha.txt", AlphaBytes);
        dir.write("beta.doc", "bb");
        dir.write("README", "r");
        write_notes();
    }
    void write_notes() {
        dir.write("TAMRO###.DB", DbHeader + db_record("ALPHA   .TXT", "alpha note") +
                                     db_record("BETA    .DOC", "beta note"));
    }

    // The screens of interest in a copy of the first file to typed.
    struct Copy {
        SessionResult r;
        std::size_t box, answer, after;
        const ScreenSnapshot &at(std::size_t i) const { return r.screens.at(i); }
    };
    // The Copy box on the first file, typed and Enter; answers for the boxes that follow, a key
    // for the screen after them, Esc. hook runs at every key read.
    Copy copy(const std::string &typed, const std::vector<std::string> &answers = {},
              std::function<void(std::size_t, const Copy &)> hook = {}) {
        Copy c;
        Script s;
        s.choose(UtilitiesMenu, CopyItem);
        c.box = s.at();
        s.type(typed).then(Enter);
        c.answer = s.at();
        s.then(answers);
        c.after = s.at();
        s.then({"x", Esc});
        c.r = run_session(s.keys, [&](std::size_t key, const ScreenSnapshot &) {
            if (key == 0) dos_copy_use_fallbacks(GetParam());
            if (hook) hook(key, c);
        });
        EXPECT_GT(c.r.screens.size(), c.after);
        return c;
    }
    // The list rows' name fields, top to bottom, up to the first blank row.
    static std::vector<std::string> listed(const ScreenSnapshot &s) {
        std::vector<std::string> out;
        for (int row = 3; row <= 21 && s.text(2, row, 12) != std::string(12, ' '); ++row)
            out.push_back(s.text(2, row, 12));
        return out;
    }
    static std::string note_of(const ScreenSnapshot &s, const std::string &field) {
        for (int row = 3; row <= 21; ++row)
            if (s.text(2, row, 12) == field) return trim_right(s.text(17, row, 16));
        return "(not listed)";
    }
};

const std::string NoteWaits = "1018 - Note Kept in Lost Notes (--lost) Until the Next Load There !";

std::string upper(std::string s) {
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const std::string Alpha = "ALPHA   .TXT", Beta = "BETA    .DOC", Readme = "README\0\0\0\0\0\0"s,
                  Notes = "TAMRO###.DB\0"s;

TEST_P(CopySession, ACopyGetsARecordWithTheSourcesNoteAndTheListIsSortedAgain) {
    Copy c = copy("gamma.txt");
    // clang-format off
    EXPECT_TRUE(screen_shows(c.at(c.answer - 1), {20, 6, 50, 13}, {
        "╔═════════ Copy File ═════════╗",
        "║                             ║",
        "║  Copy From : ALPHA   .TXT   ║",
        "║                             ║",
        "║  Copy To   : gamma.txt      ║",
        "║                             ║",
        "║     Enter New File Name     ║",
        "╚═════════════════════════════╝",
    }));
    // clang-format on
    EXPECT_TRUE(c.at(c.box).cursor_visible);
    EXPECT_EQ(c.at(c.box).cursor_column, 35);
    EXPECT_EQ(c.at(c.box).cursor_row, 10);
    const ScreenSnapshot &a = c.at(c.after);
    EXPECT_EQ(listed(a), (std::vector<std::string>{Alpha, Beta, "GAMMA   .TXT", Readme, Notes}));
    EXPECT_EQ(note_of(a, "GAMMA   .TXT"), "alpha note");
    EXPECT_EQ(note_of(a, Alpha), "alpha note");
    EXPECT_EQ(footer_on(a), "Esc-Edit"); // the pull-down closed
    EXPECT_EQ(a.cursor_visible, false);
    // The file under the upper-cased name, byte for byte, an ordinary file; nothing else.
    EXPECT_EQ(dir.read("GAMMA.TXT"), AlphaBytes);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(mode("GAMMA.TXT"), 0666 & ~mask);
    EXPECT_EQ(names(), (std::vector<std::string>{"GAMMA.TXT", "README", "TAMRO###.DB", "alpha.txt",
                                                 "beta.doc"}));
    // The next save keeps the note under the new name.
    EXPECT_NE(dir.read("TAMRO###.DB").find(db_record("GAMMA   .TXT", "alpha note")),
              std::string::npos);
}

TEST_P(CopySession, TypedNamesAreCutAsDosCutsThemAndDirectoriesAreHonoured) {
    dir.mkdir("Sub");
    struct Case {
        const char *typed;
        const char *file;  // where the copy lands
        std::string field; // the new record's name field
    };
    const Case cases[] = {
        {"AB.X", "AB.X", "AB      .X\0\0"s},
        {"noext", "NOEXT", "NOEXT\0\0\0\0\0\0\0"s},
        {"dot.", "DOT", "DOT\0\0\0\0\0\0\0\0\0"s},
        {"abcdefghij.t", "ABCDEFGH.T", "ABCDEFGH.T\0\0"s},
        {"q.long", "Q.LON", "Q       .LON"s},
        {"sub/x.txt", "Sub/X.TXT", "X       .TXT"s},
        {"SUB\\Y.TXT", "Sub/Y.TXT", "Y       .TXT"s},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.typed);
        write_notes();
        Copy c = copy(k.typed);
        EXPECT_EQ(dir.read(k.file), AlphaBytes);
        EXPECT_EQ(message_on(c.at(c.answer)), "");
        if (std::string(k.file).find('/') == std::string::npos) {
            EXPECT_EQ(note_of(c.at(c.after), k.field), "alpha note");
        } else {
            // A copy in another directory has its note there, not in this list.
            EXPECT_EQ(note_of(c.at(c.after), k.field), "(not listed)");
            EXPECT_EQ(dir.read("Sub/TAMRO###.DB"), DbHeader + db_record(k.field, "alpha note"));
            unlink(dir.sub("Sub/TAMRO###.DB").c_str());
        }
        unlink(dir.sub(k.file).c_str()); // the next copy is of alpha.txt again
    }
}

// A typed name finds the directory and the file of its letters as typed, else of any letter
// case; "~" is the home directory. A name no file has is created in upper case.
TEST_P(CopySession, ATypedTargetGoesWhereItSays) {
    dir.mkdir("Foo");
    dir.mkdir("foo");
    dir.mkdir("home");
    dir.write("foo/b.txt", "lower");
    dir.write("foo/B.TXT", "upper");
    ScopedEnv home("HOME", dir.sub("home").c_str());
    struct Case {
        const char *typed;
        bool overlay; // the file is there, and the overlay is confirmed
        const char *file;
    };
    const Case cases[] = {
        {"foo/x.txt", false, "foo/X.TXT"},
        {"Foo\\x.txt", false, "Foo/X.TXT"},
        {"foo/b.txt", true, "foo/b.txt"},
        {"~/x.txt", false, "home/X.TXT"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.typed);
        write_notes();
        Copy c =
            copy(k.typed, k.overlay ? std::vector<std::string>{"y"} : std::vector<std::string>{});
        EXPECT_EQ(message_on(c.at(c.answer)), k.overlay ? "4021 - Overlay Existing File ?" : "");
        EXPECT_EQ(dir.read(k.file), AlphaBytes);
    }
    EXPECT_EQ(names("Foo"), (std::vector<std::string>{"TAMRO###.DB", "X.TXT"}));
    EXPECT_EQ(names("foo"), (std::vector<std::string>{"B.TXT", "TAMRO###.DB", "X.TXT", "b.txt"}));
    EXPECT_EQ(dir.read("foo/B.TXT"), "upper");
    EXPECT_EQ(names("home"), (std::vector<std::string>{"TAMRO###.DB", "X.TXT"}));
    // Each copy's note is in its directory's database, under the DOS name the copy has there:
    // b.txt's is hashed, B.TXT being its own DOS name.
    EXPECT_EQ(dir.read("Foo/TAMRO###.DB"), DbHeader + db_record("X       .TXT", "alpha note"));
    const std::string foo = dir.read("foo/TAMRO###.DB");
    EXPECT_EQ(foo.size(), DbHeader.size() + 2 * db_record("X       .TXT", "").size()) << foo;
    EXPECT_EQ(foo.find(db_record("B       .TXT", "alpha note")), std::string::npos) << foo;
    EXPECT_NE(foo.find("alpha note"), foo.rfind("alpha note")) << foo;
}

// A copy into another directory merges its record into that directory's database (another
// file's record kept, an old record of the name replaced); while another program lists that
// directory the note waits in the lost-and-found and comes back at its next load there.
TEST_P(CopySession, ACopyIntoAnotherDirectoryTakesItsNoteIntoThatDatabase) {
    dir.mkdir("sub");
    dir.write("sub/other.txt", "o");
    dir.write("sub/TAMRO###.DB", DbHeader + db_record("OTHER   .TXT", "other note") +
                                     db_record("COPY    .TXT", "stale"));
    Copy c = copy("sub/copy.txt");
    EXPECT_EQ(message_on(c.at(c.answer)), "");
    EXPECT_EQ(listed(c.at(c.after)), (std::vector<std::string>{Alpha, Beta, Readme, Notes}));
    EXPECT_EQ(dir.read("sub/TAMRO###.DB"), DbHeader + db_record("OTHER   .TXT", "other note") +
                                               db_record("COPY    .TXT", "alpha note"));

    // A database of a smaller note size there grows to the note: no byte of it is cut.
    dir.mkdir("sm");
    dir.write("sm/TAMRO###.DB", std::string("\x04\x01") + "OTHER   .TXT" + '\0' + "oth ");
    write_notes();
    c = copy("sm/copy.txt");
    EXPECT_EQ(message_on(c.at(c.answer)), "");
    EXPECT_EQ(dir.read("sm/TAMRO###.DB"), std::string("\r\n\x01") + "OTHER   .TXT" + '\0' +
                                              "oth       " + "COPY    .TXT" + '\0' + "alpha note");

    // A directory held by another program: the note waits, said at once, and its next load
    // takes it back.
    dir.mkdir("bz");
    int held = open(dir.sub("bz").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    write_notes();
    c = copy("bz/copy.txt", {"x"});
    EXPECT_EQ(message_on(c.at(c.answer)), NoteWaits);
    EXPECT_EQ(footer_on(c.at(c.after)), "Esc-Edit");
    close(held);
    EXPECT_FALSE(dir.exists("bz/TAMRO###.DB"));
    ASSERT_EQ(chdir(dir.sub("bz").c_str()), 0);
    SessionResult r = run_session({Enter, F2});
    EXPECT_TRUE(shown(r, 20, 11, "1015 - 1 Note Followed Its File !"));
    EXPECT_EQ(dir.read("bz/TAMRO###.DB"), DbHeader + db_record("COPY    .TXT", "alpha note"));
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
}

// A database that cannot take the note (held by a second program, read only, damaged): the box
// says where the note waits, and the next --list there, by the program itself, shows it, also
// while the second program runs and after it has saved and ended.
TEST_P(CopySession, ANoteThatCannotReachItsDatabaseIsSaidAndBackAtTheNextList) {
    REQUIRE_REAL("tmux", tmux_missing());
    ASSERT_FALSE(tamrovex_binary().empty());
    const std::string other = DbHeader + db_record("OTHER   .TXT", "other note");
    struct Case {
        const char *folder;
        std::string database;
        mode_t mode;
        bool held;
    };
    const Case cases[] = {
        {"hd", other, 0644, true},
        {"ro", other, 0444, false},
        {"dm", other + "cut", 0644, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.folder);
        const std::string folder = k.folder;
        dir.mkdir(folder);
        dir.write(folder + "/other.txt", "o");
        dir.write(folder + "/TAMRO###.DB", k.database);
        ASSERT_EQ(chmod(dir.sub(folder + "/TAMRO###.DB").c_str(), k.mode), 0);
        const std::string list = shell_quote(tamrovex_binary()) + " --list " +
                                 shell_quote(dir.sub(folder)) + " >" + shell_quote(dir.sub("out")) +
                                 " 2>" + shell_quote(dir.sub("err"));
        auto listed_again = [&](const char *when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(std::system(list.c_str()), 0);
            EXPECT_EQ(dir.read("out"), "COPY.TXT\talpha note\nother.txt\tother note\n");
            EXPECT_EQ(dir.read("err"), "tamrovex: 1015 - 1 Note Followed Its File !\n");
        };
        // A second program listing that directory, full screen, on the same state directory.
        std::unique_ptr<RealProgram> second;
        if (k.held) {
            second = std::make_unique<RealProgram>(dir.sub(folder), std::getenv("XDG_STATE_HOME"),
                                                   dir.sub("second.pid"), dir.sub("second.err"));
            ASSERT_TRUE(second->ready()) << second->tmux.screen_text();
        }
        write_notes();
        Copy c = copy(folder + "/copy.txt", {"x"});
        EXPECT_EQ(message_on(c.at(c.answer)), NoteWaits);
        EXPECT_EQ(footer_on(c.at(c.after)), "Esc-Edit");
        EXPECT_EQ(dir.read(folder + "/TAMRO###.DB"), k.database);
        listed_again("at once");
        if (second) {
            ASSERT_TRUE(second->quit()) << second->tmux.screen_text();
            EXPECT_EQ(second->exit_status(), 0);
        }
        listed_again("again");
    }
}

TEST_P(CopySession, RefusedNamesChangeNothingAndLeaveThePulldownOpen) {
    // A.TXT is listed first: the selected file.
    dir.write("a.txt", AlphaBytes);
    dir.mkdir("s");
    dir.mkdir("DIR.TXT");
    dir.write("ro.txt", "read only");
    ASSERT_EQ(chmod(dir.sub("ro.txt").c_str(), 0444), 0);
    ASSERT_EQ(symlink("a.txt", dir.sub("link.txt").c_str()), 0);
    ASSERT_EQ(link(dir.sub("a.txt").c_str(), dir.sub("hard.txt").c_str()), 0);
    const char *cases[] = {
        "a+b.txt",
        "nul.txt",
        "a.b.c",
        "s/",
        "nodir/x.txt",
        "c:x.txt",
        "dir.txt",
        "ro.txt",
        // the selected file itself, by any way to it
        "a.txt",
        "A.TXT",
        "./a.txt",
        "s/../A.txt",
        "link.txt",
        "hard.txt",
    };
    std::vector<std::string> before = names();
    for (const char *typed : cases) {
        SCOPED_TRACE(typed);
        write_notes();
        Copy c = copy(typed);
        EXPECT_EQ(message_on(c.at(c.answer)), "4023 - Invalid File Name Specified !");
        EXPECT_EQ(footer_on(c.at(c.after)), "Esc-Exit");
        EXPECT_EQ(listed(c.at(c.after)).size(), 8u); // no record added
        EXPECT_EQ(names(), before);
        EXPECT_EQ(dir.read("a.txt"), AlphaBytes);
        EXPECT_EQ(dir.read("ro.txt"), "read only");
        EXPECT_EQ(names("DIR.TXT").size(), 0u);
    }
}

TEST_P(CopySession, AnExistingFileIsReplacedOnlyWhenTheOverlayIsConfirmed) {
    Copy no = copy("BETA.DOC", {"n"});
    EXPECT_EQ(message_on(no.at(no.answer)), "4021 - Overlay Existing File ?");
    EXPECT_EQ(dir.read("beta.doc"), "bb");
    EXPECT_EQ(footer_on(no.at(no.after)), "Esc-Exit");

    write_notes();
    Copy yes = copy("Beta.Doc", {"y"});
    EXPECT_EQ(dir.read("beta.doc"), AlphaBytes); // the spelling on disk stays
    EXPECT_EQ(names(),
              (std::vector<std::string>{"README", "TAMRO###.DB", "alpha.txt", "beta.doc"}));
    // Two records of that name: the old one with its note and the new one with the source's.
    const ScreenSnapshot &a = yes.at(yes.after);
    EXPECT_EQ(listed(a), (std::vector<std::string>{Alpha, Beta, Beta, Readme, Notes}));
    EXPECT_EQ(trim_right(a.text(17, 4, 16)), "beta note");
    EXPECT_EQ(trim_right(a.text(17, 5, 16)), "alpha note");
    EXPECT_EQ(footer_on(a), "Esc-Edit");
}

// A copy's mode is the one cp gives: a new copy takes the source's permission bits less the
// umask (a 0600 key stays private), an overlaid file keeps its own mode; and the copy is the
// running user's, also in another user's directory.
TEST_P(CopySession, ACopyTakesTheModeCpGivesIt) {
    struct Case {
        mode_t source, umask;
        const char *target;
        mode_t existing; // 0: no file of that name
        mode_t after;
    };
    const Case cases[] = {
        {0600, 022, "key3.txt", 0, 0600},    {06755, 022, "run.sh", 0, 0755},
        {0666, 027, "new.txt", 0, 0640},     {0600, 022, "beta.doc", 0644, 0644},
        {0644, 022, "beta.doc", 0600, 0600}, {0640, 0, "beta.doc", 0604, 0604},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.target) + " from " + std::to_string(k.source));
        write_notes();
        ASSERT_EQ(chmod(dir.sub("alpha.txt").c_str(), k.source), 0);
        if (k.existing) {
            ASSERT_EQ(chmod(dir.sub("beta.doc").c_str(), k.existing), 0);
        }
        const mode_t old_mask = umask(k.umask);
        Copy c =
            copy(k.target, k.existing ? std::vector<std::string>{"y"} : std::vector<std::string>{});
        umask(old_mask);
        const std::string file = k.existing ? k.target : upper(k.target);
        EXPECT_EQ(message_on(c.at(c.answer)), k.existing ? "4021 - Overlay Existing File ?" : "");
        EXPECT_EQ(dir.read(file), AlphaBytes);
        EXPECT_EQ(mode(file), k.after);
        if (!k.existing) unlink(dir.sub(file).c_str());
        dir.write("beta.doc", "bb");
    }
    if (geteuid() != 0) return;
    // Another user's directory: the copy stays root's, private as its source.
    dir.mkdir("th");
    ASSERT_EQ(chown(dir.sub("th").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(dir.sub("alpha.txt").c_str(), 0600), 0);
    write_notes();
    copy("th/key.txt");
    struct stat st {};
    ASSERT_EQ(stat(dir.sub("th/KEY.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_P(CopySession, EscOrAnEmptyNameClosesTheBoxOnly) {
    for (const std::string &key : {Esc, Enter}) {
        Script s;
        s.choose(UtilitiesMenu, CopyItem);
        std::size_t box = s.at();
        s.then(key);
        std::size_t after = s.at();
        SessionResult r = run_session(s.then({"x", Esc}).keys);
        ASSERT_GT(r.screens.size(), after);
        EXPECT_EQ(r.screens[after].cells, r.screens[box - 1].cells);
        EXPECT_EQ(footer_on(r.screens[after]), "Esc-Exit");
        EXPECT_FALSE(r.screens[after].cursor_visible);
        EXPECT_EQ(names().size(), 4u);
    }
}

TEST_P(CopySession, ADeletedRecordCannotBeCopied) {
    Script s;
    s.choose(UtilitiesMenu, DeleteItem).then("y").then(Esc).choose(UtilitiesMenu, CopyItem);
    std::size_t message = s.at();
    SessionResult r = run_session(s.then({"x", Esc}).keys);
    ASSERT_GT(r.screens.size(), message);
    EXPECT_EQ(message_on(r.screens[message]), "4022 - Unable to Copy This File !");
}

TEST_P(CopySession, BytesArriveWholeAtAnySize) {
    std::mt19937 random(7);
    for (std::size_t size : {std::size_t(0), std::size_t(4096), std::size_t(65536 * 3 + 17)}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (char &b : bytes)
            b = static_cast<char>(random());
        dir.write("alpha.txt", bytes);
        ASSERT_EQ(chmod(dir.sub("alpha.txt").c_str(), 0444), 0); // a read-only source copies
        unlink(dir.sub("COPY.BIN").c_str());
        Copy c = copy("copy.bin");
        EXPECT_EQ(dir.read("COPY.BIN"), bytes);
        EXPECT_EQ(note_of(c.at(c.after), "COPY    .BIN"), "alpha note");
        ASSERT_EQ(chmod(dir.sub("alpha.txt").c_str(), 0644), 0);
    }
}

TEST_P(CopySession, ACopyThatFailsPartWayLeavesNoFileAndTheOverlaidOneWhole) {
    struct Case {
        int injected;
        const char *target;
        std::vector<std::string> answers;
        std::vector<std::string> messages; // at the answer, then after the key that closes it
    };
    const Case cases[] = {
        {ENOSPC, "NEW.TXT", {"x"}, {"0017 - Disk is Full -- No More Free Space"}},
        {ENOSPC,
         "BETA.DOC",
         {"y", "x"},
         {"4021 - Overlay Existing File ?", "0017 - Disk is Full -- No More Free Space"}},
        {EIO,
         "NEW.TXT",
         {"x", "x"},
         {"0012 - General Device Failure !", "4023 - Invalid File Name Specified !"}},
        {EROFS,
         "BETA.DOC",
         {"y", "x", "x"},
         {"4021 - Overlay Existing File ?", "0001 - Disk is Write Protected !",
          "4023 - Invalid File Name Specified !"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.messages.back() + " " + k.target);
        std::vector<std::string> before = names();
        Copy c = copy(k.target, k.answers, [&](std::size_t key, const Copy &copy) {
            if (key == copy.answer - 1) dos_inject_write_error(k.injected);
        });
        for (std::size_t i = 0; i < k.messages.size(); ++i)
            EXPECT_EQ(message_on(c.at(c.answer + i)), k.messages[i]);
        EXPECT_EQ(names(), before);
        EXPECT_EQ(dir.read("beta.doc"), "bb");
        EXPECT_EQ(listed(c.at(c.after)).size(), 4u);
        EXPECT_EQ(footer_on(c.at(c.after)), "Esc-Exit");
    }
}

TEST_P(CopySession, ASourceRemovedMeanwhileCopiesNothingAndSaysNothing) {
    Copy c = copy("new.txt", {}, [&](std::size_t key, const Copy &copy) {
        if (key == copy.answer - 1) unlink(dir.sub("alpha.txt").c_str());
    });
    EXPECT_EQ(message_on(c.at(c.answer)), "");
    EXPECT_FALSE(dir.exists("NEW.TXT"));
    EXPECT_EQ(footer_on(c.at(c.after)), "Esc-Exit");
}

TEST_P(CopySession, NoMemoryForTheBufferOrTheGrownTable) {
    // The box's backup is the first request after Enter on the item, the buffer the second.
    Copy buffer = copy("", {}, [&](std::size_t key, const Copy &copy) {
        if (key == copy.box - 1) mem_fail_after(1);
    });
    EXPECT_EQ(message_on(buffer.at(buffer.box)), "0020 - Not Enough Memory for this Function !");
    EXPECT_EQ(names().size(), 4u);
    // The table grows once the copy is in place: the file stays without a record.
    Copy table = copy("new.txt", {}, [&](std::size_t key, const Copy &copy) {
        if (key == copy.answer - 1) mem_fail_after(0);
    });
    EXPECT_EQ(message_on(table.at(table.answer)), "0020 - Not Enough Memory for this Function !");
    EXPECT_EQ(dir.read("NEW.TXT"), AlphaBytes);
    EXPECT_EQ(listed(table.at(table.after)).size(), 4u);
    EXPECT_EQ(footer_on(table.at(table.after)), "Esc-Exit");
}

// A disk that fills: a small tmpfs, over a folder of the listed directory and as the listed
// directory itself (a copy within one file system).
TEST_P(CopySession, ARealFullDiskLeavesNoFileBehind) {
    REQUIRE_ROOT("mounts a tmpfs");
    dir.mkdir("full");
    PrivateMount full(dir.sub("full"), "tmpfs", "size=64k");
    if (!full.mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
    dir.write("alpha.txt", std::string(256 * 1024, 'a'));
    Copy across = copy("full/big.dat", {"x"});
    EXPECT_EQ(message_on(across.at(across.answer)), "0017 - Disk is Full -- No More Free Space");
    EXPECT_EQ(names("full"), std::vector<std::string>{});

    dir.write("full/alpha.txt", std::string(40 * 1024, 'a'));
    ASSERT_EQ(chdir(dir.sub("full").c_str()), 0);
    Copy within = copy("big.dat", {"x"});
    EXPECT_EQ(message_on(within.at(within.answer)), "0017 - Disk is Full -- No More Free Space");
    EXPECT_EQ(names("full"), std::vector<std::string>{"alpha.txt"});
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, CopySession, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &p) {
                             return p.param ? "Fallbacks" : "KernelCalls";
                         });

} // namespace
} // namespace tvx::test
