// Notes that follow their files, through whole runs of the real binary in script modes: files
// moved, renamed, swapped or replaced by other programs, gone and back, the lost-and-found when
// full, and --find over a tree.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ios>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/real_component.h"
#include "support/test_support.h"
#include "support/tmux.h"

namespace tvx::test {
namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

const std::string Followed1 = "tamrovex: 1015 - 1 Note Followed Its File !\n";

struct NotesFollow : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        ASSERT_FALSE(tamrovex_binary().empty());
        dir.mkdir("letters");
        dir.mkdir("archive");
        dir.write("letters/a.txt", "a");
        dir.write("letters/b.txt", "b");
        dir.write("letters/c.txt", "c");
    }
    // The binary in the temporary folder with these arguments (each quoted for sh); prefix runs
    // before it (an environment, setpriv).
    Outcome tamrovex(const std::vector<std::string> &args, const std::string &prefix = "") {
        std::string command =
            "cd " + shell_quote(dir.path) + " && " + prefix + " " + shell_quote(tamrovex_binary());
        for (const std::string &a : args)
            command += " " + shell_quote(a);
        command += " </dev/null >" +
                   shell_quote(dir.state + "/../out-" + std::to_string(getpid())) + " 2>" +
                   shell_quote(dir.state + "/../err-" + std::to_string(getpid()));
        Outcome r;
        int w = std::system(command.c_str());
        r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
        r.out = read_out("out");
        r.err = read_out("err");
        return r;
    }
    std::string read_out(const char *kind) {
        std::string path = dir.state + "/../" + kind + "-" + std::to_string(getpid());
        std::string bytes;
        if (FILE *f = std::fopen(path.c_str(), "rb")) {
            char buf[4096];
            while (std::size_t n = std::fread(buf, 1, sizeof buf, f))
                bytes.append(buf, n);
            std::fclose(f);
        }
        unlink(path.c_str());
        return bytes;
    }
    void note(const std::string &file, const std::string &text) {
        Outcome r = tamrovex({"--note", file, text});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // A save of letters that changes only c.txt's note.
    void save_letters() { note("letters/c.txt", "saved " + std::to_string(++saves)); }
    void mv(const std::string &from, const std::string &to) {
        ASSERT_EQ(rename(dir.sub(from).c_str(), dir.sub(to).c_str()), 0) << from;
    }
    std::string lost_line(const std::string &path, const std::string &note) const {
        return dir.sub(path) + "\t" + note + "\t";
    }
    // What the state database holds as a directory's digest (0 none: its next load looks at
    // all of it).
    std::uint64_t digest_of(const std::string &directory) {
        sqlite3 *db = nullptr;
        std::uint64_t digest = 0;
        if (sqlite3_open((dir.state + "/tamrovex/follow/state.sqlite").c_str(), &db) == SQLITE_OK) {
            const std::string query =
                "SELECT digest FROM directories WHERE path = '" + dir.sub(directory) + "'";
            sqlite3_exec(
                db, query.c_str(),
                [](void *out, int, char **value, char **) {
                    *static_cast<std::uint64_t *>(out) = std::strtoull(value[0], nullptr, 10);
                    return 0;
                },
                &digest, nullptr);
        }
        sqlite3_close(db);
        return digest;
    }
    int saves = 0;
};

// Moved to another directory, whichever of the two is listed first; the source's next save
// drops the record, and the note is in one place once both have saved.
TEST_F(NotesFollow, AFileMovedToAnotherDirectoryTakesItsNote) {
    dir.write("archive/z.txt", "z");
    for (bool target_first : {true, false}) {
        SCOPED_TRACE(target_first ? "target first" : "source first");
        note("letters/a.txt", "A's note");
        mv("letters/a.txt", "archive/a.txt");
        if (!target_first) {
            save_letters();
            Outcome lost = tamrovex({"--lost"});
            EXPECT_EQ(lost.out.rfind(lost_line("letters/a.txt", "A's note"), 0), 0u) << lost.out;
        }
        Outcome listed = tamrovex({"--list", "archive"});
        EXPECT_EQ(listed.status, 0);
        EXPECT_EQ(listed.out, "a.txt\tA's note\n");
        EXPECT_EQ(listed.err, Followed1);
        // The target's save keeps it by name; nothing is said any more.
        note("archive/z.txt", "z");
        if (target_first) save_letters();
        listed = tamrovex({"--list", "archive"});
        EXPECT_EQ(listed.out, "a.txt\tA's note\nz.txt\tz\n");
        EXPECT_EQ(listed.err, "");
        EXPECT_EQ(tamrovex({"--list", "letters"}).out,
                  "c.txt\tsaved " + std::to_string(saves) + "\n");
        EXPECT_EQ(tamrovex({"--lost"}).out, "");
        // Back, its note cleared there: the record the archive drops brings it back nowhere.
        mv("archive/a.txt", "letters/a.txt");
        note("letters/a.txt", "");
        note("archive/z.txt", "");
        EXPECT_EQ(tamrovex({"--lost"}).out, "");
        EXPECT_EQ(tamrovex({"--list", "letters"}).out,
                  "c.txt\tsaved " + std::to_string(saves) + "\n");
    }
}

// Each user has an index of their own: a note follows for the user who listed the directory.
TEST_F(NotesFollow, ANoteFollowsForTheUserWhoSavedIt) {
    REQUIRE_ROOT("lists as another user");
    note("letters/a.txt", "root's");
    mv("letters/a.txt", "archive/a.txt");
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    dir.mkdir("nobody");
    ASSERT_EQ(chown(dir.sub("nobody").c_str(), 65534, 65534), 0);
    Outcome other =
        tamrovex({"--list", "archive"}, "XDG_STATE_HOME=" + shell_quote(dir.sub("nobody")) +
                                            " setpriv --reuid=nobody --regid=nogroup "
                                            "--clear-groups");
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(other.out, "");
    EXPECT_EQ(other.err, "");
    EXPECT_EQ(tamrovex({"--list", "archive"}).out, "a.txt\troot's\n");
}

// A rename in place, any number of files swapped by name, and an editor that writes a new file
// under the old name (the note stays with the name).
TEST_F(NotesFollow, RenamedSwappedAndRewrittenFilesKeepTheRightNotes) {
    note("letters/a.txt", "note A");
    note("letters/b.txt", "note B");
    mv("letters/a.txt", "letters/t");
    mv("letters/b.txt", "letters/a.txt");
    mv("letters/t", "letters/b.txt");
    Outcome r = tamrovex({"--list", "letters"});
    EXPECT_EQ(r.out, "a.txt\tnote B\nb.txt\tnote A\n");
    EXPECT_EQ(r.err, "tamrovex: 1015 - 2 Notes Followed Their Files !\n");
    save_letters();
    EXPECT_EQ(tamrovex({"--list", "letters"}).out,
              "a.txt\tnote B\nb.txt\tnote A\nc.txt\tsaved 1\n");
    EXPECT_EQ(tamrovex({"--lost"}).out, "");

    mv("letters/b.txt", "letters/renamed.txt");
    r = tamrovex({"--list", "letters"});
    EXPECT_EQ(r.out, "a.txt\tnote B\nc.txt\tsaved 1\nrenamed.txt\tnote A\n");
    EXPECT_EQ(r.err, Followed1);
    save_letters();
    EXPECT_EQ(dir.read("letters/TAMRO###.DB").find("B       .TXT"), std::string::npos);
    EXPECT_EQ(tamrovex({"--lost"}).out, "");

    // An editor's save: a new file beside, renamed over the old one (a new inode); the old
    // file kept as a backup under another name gets no copy of the note.
    ASSERT_EQ(link(dir.sub("letters/a.txt").c_str(), dir.sub("letters/a.txt~").c_str()), 0);
    dir.write("letters/a.new", "edited");
    mv("letters/a.new", "letters/a.txt");
    r = tamrovex({"--list", "letters"});
    EXPECT_EQ(r.out, "a.txt~\tnote B\nc.txt\tsaved 2\nrenamed.txt\tnote A\n");
    EXPECT_EQ(r.err, Followed1);
}

// Deleted, saved, kept in the lost-and-found (listed, of one directory, forgotten), and back
// under its name.
TEST_F(NotesFollow, AFileGoneAtASaveKeepsItsNoteUntilItComesBack) {
    note("letters/a.txt", "kept\\for later");
    note("letters/b.txt", "b's");
    ASSERT_EQ(unlink(dir.sub("letters/a.txt").c_str()), 0);
    ASSERT_EQ(unlink(dir.sub("letters/b.txt").c_str()), 0);
    save_letters();
    Outcome lost = tamrovex({"--lost"});
    EXPECT_EQ(lost.status, 0);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = lost.out.find('\n', at)) != std::string::npos;
         at = end + 1)
        lines.push_back(lost.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), 2u) << lost.out;
    EXPECT_EQ(lines[0].rfind(lost_line("letters/a.txt", "kept\\\\for later"), 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(lost_line("letters/b.txt", "b's"), 0), 0u) << lines[1];
    for (const std::string &l : lines)
        EXPECT_TRUE(std::regex_search(l, std::regex(R"(\t\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)"))) << l;
    EXPECT_EQ(tamrovex({"--lost", "letters"}).out, lost.out);
    EXPECT_EQ(tamrovex({"--lost", "archive"}).out, "");

    Outcome forget = tamrovex({"--lost", "--forget", "letters/b.txt"});
    EXPECT_EQ(forget.status, 0) << forget.err;
    forget = tamrovex({"--lost", "--forget", "letters/b.txt"});
    EXPECT_EQ(forget.status, 1);
    EXPECT_EQ(forget.err, "tamrovex: letters/b.txt: no note is kept for it\n");

    dir.write("letters/a.txt", "back");
    dir.write("letters/b.txt", "back");
    Outcome listed = tamrovex({"--list", "letters"});
    EXPECT_EQ(listed.out, "a.txt\tkept\\\\for later\nc.txt\tsaved 1\n");
    EXPECT_EQ(listed.err, Followed1);
    save_letters();
    EXPECT_EQ(tamrovex({"--lost"}).out, "");
    EXPECT_EQ(tamrovex({"--list", "letters"}).out, "a.txt\tkept\\\\for later\nc.txt\tsaved 2\n");
}

// An inode freed is soon given to a new file: that file is not the one the note was kept for,
// as its birth time tells. The kernel hands a freed inode on when no other program took it
// first, so the test makes the index say what it would say then: a.txt was the new file's
// inode, with a.txt's own birth time.
TEST_F(NotesFollow, ANewFileOnAFreedInodeTakesNoNote) {
    note("letters/a.txt", "a's own");
    struct stat old_file {
    }, new_file{};
    ASSERT_EQ(stat(dir.sub("letters/a.txt").c_str(), &old_file), 0);
    dir.write("letters/new", "n");
    ASSERT_EQ(stat(dir.sub("letters/new").c_str(), &new_file), 0);
    struct statx old_birth {
    }, new_birth{};
    ASSERT_EQ(statx(AT_FDCWD, dir.sub("letters/a.txt").c_str(), 0, STATX_BTIME, &old_birth), 0);
    ASSERT_EQ(statx(AT_FDCWD, dir.sub("letters/new").c_str(), 0, STATX_BTIME, &new_birth), 0);
    ASSERT_TRUE(old_birth.stx_mask & new_birth.stx_mask & STATX_BTIME)
        << "the test's file system keeps no birth times";
    ASSERT_NE(std::make_pair(old_birth.stx_btime.tv_sec, old_birth.stx_btime.tv_nsec),
              std::make_pair(new_birth.stx_btime.tv_sec, new_birth.stx_btime.tv_nsec));
    // The index's entry of a.txt names the new file's inode, as a reuse of the freed inode would
    // leave it; the entry keeps a.txt's own birth time.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.state + "/tamrovex/follow/state.sqlite").c_str(), &db), SQLITE_OK);
    const std::string moved = "UPDATE files SET inode = " + std::to_string(new_file.st_ino) +
                              " WHERE inode = " + std::to_string(old_file.st_ino);
    EXPECT_EQ(sqlite3_exec(db, moved.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1) << "no single index entry for a.txt";
    sqlite3_close(db);
    ASSERT_EQ(unlink(dir.sub("letters/a.txt").c_str()), 0);

    Outcome listed = tamrovex({"--list", "letters"});
    EXPECT_EQ(listed.out, "");
    EXPECT_EQ(listed.err, "");
    // Nor when the note waits in the lost-and-found.
    save_letters();
    ASSERT_NE(tamrovex({"--lost"}).out.find("a's own"), std::string::npos);
    listed = tamrovex({"--list", "letters"});
    EXPECT_EQ(listed.out, "c.txt\tsaved 1\n");
    EXPECT_EQ(listed.err, "");
}

// A freed inode given at once to a file of another name here (the kernel hands it on when no
// other program took it first): that file is not the one the index or the lost-and-found saw,
// as its birth time tells, so the note stays with its name. The test makes the state say what
// it would say then: the entry of a.txt's old file names b.txt's inode, with its own birth.
// The note kept in the lost-and-found and the file back under its name, or an editor's write
// and rename over a noted file.
struct NotesFollowFreedInode : NotesFollow, ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(KeptOrRewritten, NotesFollowFreedInode, ::testing::Bool());

TEST_P(NotesFollowFreedInode, GivenToAnotherNameItLeavesTheNoteWithItsName) {
    const bool kept = GetParam();
    const std::string a = "letters/a.txt", b = "letters/b.txt";
    note(a, "a's own");
    struct statx old_a {
    }, b_file{};
    ASSERT_EQ(statx(AT_FDCWD, dir.sub(a).c_str(), 0, STATX_BTIME, &old_a), 0);
    ASSERT_EQ(statx(AT_FDCWD, dir.sub(b).c_str(), 0, STATX_BTIME, &b_file), 0);
    ASSERT_TRUE(b_file.stx_mask & STATX_BTIME) << "the test's file system keeps no birth times";
    ASSERT_EQ(unlink(dir.sub(a).c_str()), 0);
    if (kept) {
        note("letters/c.txt", "saved");
        dir.write(a, "back");
    } else {
        dir.write("letters/a.new", "edited");
        mv("letters/a.new", a);
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.state + "/tamrovex/follow/state.sqlite").c_str(), &db), SQLITE_OK);
    // b.txt's inode, and a birth a second before b.txt's (two files made within one tick of
    // the file system's clock may have the same birth time).
    const std::int64_t born =
        (std::int64_t(b_file.stx_btime.tv_sec) - 1) * 1'000'000'000 + b_file.stx_btime.tv_nsec;
    const std::string reused = std::string("UPDATE ") + (kept ? "lost" : "files") +
                               " SET inode = " + std::to_string(b_file.stx_ino) +
                               ", born = " + std::to_string(born) +
                               " WHERE inode = " + std::to_string(old_a.stx_ino);
    EXPECT_EQ(sqlite3_exec(db, reused.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1) << "no single entry of a.txt's old file";
    sqlite3_close(db);

    Outcome listed = tamrovex({"--list", "letters"});
    EXPECT_EQ(listed.out, std::string("a.txt\ta's own\n") + (kept ? "c.txt\tsaved\n" : ""));
    note("letters/c.txt", "saved again");
    EXPECT_EQ(tamrovex({"--lost"}).out, "");
    EXPECT_EQ(tamrovex({"--list", "letters"}).out, "a.txt\ta's own\nc.txt\tsaved again\n");
}

// A note waiting for a name that never comes back (a record of a gone file in a directory only
// listed, a note that followed a file renamed once more, a kept note restored onto a file
// deleted before its next listing) keeps no load on the whole range: once a load has placed
// it, the next one takes the digest's short cut, and the note is on its file or kept.
TEST_F(NotesFollow, ANoteWaitingForAGoneNameLetsLoadsTakeTheShortCut) {
    struct Case {
        const char *what;
        std::function<void(const std::string &)> make; // of the directory's a.txt, noted "A"
        std::string listed, lost; // --list; the start of --lost's line ("" none), of the directory
    };
    const Case cases[] = {
        {"a record of a gone file, only listed",
         [&](const std::string &d) { ASSERT_EQ(unlink(dir.sub(d + "/a.txt").c_str()), 0); }, "",
         ""},
        {"a note that followed a file renamed once more",
         [&](const std::string &d) {
             mv(d + "/a.txt", d + "/x.txt");
             EXPECT_EQ(tamrovex({"--list", d}).out, "x.txt\tA\n");
             mv(d + "/x.txt", d + "/y.txt");
             EXPECT_EQ(tamrovex({"--list", d}).out, "y.txt\tA\n");
             note(d + "/c.txt", "saved");
             dir.write(d + "/d.txt", "d");
         },
         "c.txt\tsaved\ny.txt\tA\n", ""},
        {"a kept note restored onto a file deleted before its next listing",
         [&](const std::string &d) {
             ASSERT_EQ(unlink(dir.sub(d + "/a.txt").c_str()), 0);
             note(d + "/c.txt", "saved");
             dir.write(d + "/r.txt", "r");
             Outcome r = tamrovex({"--lost", "--restore", dir.sub(d + "/a.txt"), d + "/r.txt"});
             EXPECT_EQ(r.status, 0) << r.err;
             ASSERT_EQ(unlink(dir.sub(d + "/r.txt").c_str()), 0);
         },
         "c.txt\tsaved\n", "r.txt\tA\t"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string d = "case " + std::to_string(&c - cases);
        dir.mkdir(d);
        dir.write(d + "/a.txt", "a");
        dir.write(d + "/c.txt", "c");
        note(d + "/a.txt", "A");
        c.make(d);
        std::uint64_t digest[2] = {};
        for (std::uint64_t &at : digest) {
            EXPECT_EQ(tamrovex({"--list", d}).out, c.listed);
            at = digest_of(d);
        }
        EXPECT_NE(digest[0], 0u);
        EXPECT_EQ(digest[1], digest[0]);
        const std::string lost = tamrovex({"--lost", d}).out;
        const std::string kept = c.lost.empty() ? "" : dir.sub(d) + "/" + c.lost;
        EXPECT_EQ(lost.substr(0, kept.size()), kept) << lost;
        EXPECT_EQ(lost.empty(), kept.empty()) << lost;
    }
}

// Moved where no load saw it from a directory only listed (the second listing takes the short
// cut): the source's save keeps the note, and the file's next listing takes it from there.
TEST_F(NotesFollow, AFileMovedUnseenFromAListedDirectoryTakesItsNoteOnce) {
    note("letters/a.txt", "A");
    mv("letters/a.txt", "archive/a.txt");
    for (int listing = 0; listing < 2; ++listing)
        EXPECT_EQ(tamrovex({"--list", "letters"}).out, "");
    save_letters();
    EXPECT_EQ(tamrovex({"--lost"}).out.rfind(lost_line("letters/a.txt", "A"), 0), 0u);
    Outcome listed = tamrovex({"--list", "archive"});
    EXPECT_EQ(listed.out, "a.txt\tA\n");
    EXPECT_EQ(listed.err, Followed1);
    EXPECT_EQ(tamrovex({"--lost"}).out, "");
}

// The lost-and-found's entries as the program writes them, for a full one made in place.
std::string lost_entry(std::uint64_t inode, const std::string &directory, const std::string &name,
                       const std::string &note) {
    std::string body;
    auto put = [&](std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            body += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    put(1, 8);     // device
    put(inode, 8); // inode
    put(0, 8);     // birth time
    put(1000, 8);  // time
    put(5, 1);
    body += "other";
    put(directory.size(), 2);
    body += directory;
    put(name.size(), 2);
    body += name;
    body += "NAME    .TXT";
    put(note.size(), 1);
    body += note;
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(body.size() >> (8 * i) & 0xFF);
    return out + body;
}

// --find: every directory below, in any letter case, not through links to directories, an
// unreadable folder named on standard error; the status as grep gives it.
TEST_F(NotesFollow, FindSearchesATreeOfNotes) {
    REQUIRE_ROOT("searches as another user, whom a closed folder keeps out");
    note("letters/a.txt", "Invoice März");
    note("letters/b.txt", "a letter");
    dir.mkdir("archive/deep");
    dir.write("archive/deep/old.txt", "o");
    note("archive/deep/old.txt", "old INVOICE");
    dir.mkdir("archive/closed");
    dir.write("archive/closed/x.txt", "x");
    note("archive/closed/x.txt", "invoice hidden");
    ASSERT_EQ(symlink(dir.sub("letters").c_str(), dir.sub("archive/link").c_str()), 0);
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.sub("archive/closed").c_str(), 0), 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    const std::string closed = "tamrovex: cannot read 'archive/closed': Permission denied\n";
    // As grep: 0 found, 1 none, 2 for any error, found or not.
    const Case cases[] = {
        {{"--find", "invoice"},
         2,
         "archive/deep/old.txt\told INVOICE\nletters/a.txt\tInvoice März\n",
         closed},
        {{"--find", "MÄRZ", "letters"}, 0, "letters/a.txt\tInvoice März\n", ""},
        {{"--find", "invoice", "archive"}, 2, "archive/deep/old.txt\told INVOICE\n", closed},
        {{"--find", "nowhere", "letters"}, 1, "", ""},
        {{"--find", "nowhere"}, 2, "", closed},
        {{"--find", "invoice", "missing"},
         2,
         "",
         "tamrovex: cannot read 'missing': No such file or directory\n"},
        {{"--find"}, 2, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.back());
        Outcome r = tamrovex(c.args, "setpriv --reuid=nobody --regid=nogroup --clear-groups");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (c.args.size() > 1) { // not the usage's
            EXPECT_EQ(r.err, c.err);
        }
    }
    chmod(dir.sub("archive/closed").c_str(), 0700);
}

// The cases users meet, each a whole run of the binary: a note belongs to its file.
TEST_F(NotesFollow, MovedOverAnotherNotedFileKeepsItsOwnNote) {
    dir.write("archive/a.txt", "old");
    dir.write("archive/z.txt", "z");
    note("letters/a.txt", "moved one");
    note("archive/a.txt", "overwritten one");
    ASSERT_EQ(rename(dir.sub("letters/a.txt").c_str(), dir.sub("archive/a.txt").c_str()), 0);
    save_letters(); // the source first
    EXPECT_EQ(tamrovex({"--list", "archive"}).out, "a.txt\tmoved one\n");
    note("archive/z.txt", "z"); // the archive's save drops the overwritten file's note ...
    Outcome lost = tamrovex({"--lost"});
    EXPECT_NE(lost.out.find(lost_line("archive/a.txt", "overwritten one")), std::string::npos)
        << lost.out; // ... into the lost-and-found
    EXPECT_EQ(lost.out.find("moved one"), std::string::npos) << lost.out;
}

TEST_F(NotesFollow, TheRenamedFileKeepsItsNoteNotTheNameNewFile) {
    note("letters/a.txt", "report");
    mv("letters/a.txt", "letters/a.old");
    mv("letters/b.txt", "letters/a.txt");
    Outcome r = tamrovex({"--list", "letters"});
    EXPECT_EQ(r.out, "a.old\treport\n");
    save_letters();
    EXPECT_EQ(tamrovex({"--list", "letters"}).out, "a.old\treport\nc.txt\tsaved 1\n");
    EXPECT_EQ(tamrovex({"--lost"}).out, "");
}

TEST_F(NotesFollow, TwoNamesOfOneDosNameKeepTheirOwnNotes) {
    dir.write("letters/README.TXT", "R");
    dir.write("letters/readme.txt", "r");
    note("letters/README.TXT", "upper");
    note("letters/readme.txt", "lower");
    ASSERT_EQ(unlink(dir.sub("letters/README.TXT").c_str()), 0);
    EXPECT_EQ(tamrovex({"--list", "letters"}).out, "readme.txt\tlower\n");
    save_letters();
    EXPECT_EQ(tamrovex({"--list", "letters"}).out, "c.txt\tsaved 1\nreadme.txt\tlower\n");
    EXPECT_NE(tamrovex({"--lost"}).out.find(lost_line("letters/README.TXT", "upper")),
              std::string::npos);
}

// A state directory that cannot be used is said, and no note is dropped for it.
TEST_F(NotesFollow, AnUnusableStateDirectoryIsSaidAndDropsNothing) {
    note("letters/a.txt", "a's note");
    ASSERT_EQ(unlink(dir.sub("letters/a.txt").c_str()), 0);
    const std::string file = dir.sub("a-file");
    dir.write("a-file", "not a directory");
    Outcome r =
        tamrovex({"--note", "letters/c.txt", "saved"}, "XDG_STATE_HOME=" + shell_quote(file));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("the state directory cannot be used"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cannot be used", r.err.find("cannot be used") + 1), std::string::npos)
        << "said once: " << r.err;
    EXPECT_NE(dir.read("letters/TAMRO###.DB").find("a's note"), std::string::npos);
    // With the state back, the next save keeps it in the lost-and-found.
    save_letters();
    EXPECT_NE(tamrovex({"--lost"}).out.find(lost_line("letters/a.txt", "a's note")),
              std::string::npos);
}

// A state database this user cannot read (another user's, mode 0600) is never written over:
// said, the status 1, and the gone file's note kept in TAMRO###.DB.
TEST_F(NotesFollow, AnUnreadableStateDatabaseIsNeverWrittenOver) {
    REQUIRE_ROOT("runs as another user, whom the database's mode keeps out");
    note("letters/a.txt", "a's note");
    note("letters/b.txt", "b's note");
    ASSERT_EQ(unlink(dir.sub("letters/a.txt").c_str()), 0);
    const std::string state = dir.state + "/tamrovex", db = state + "/follow/state.sqlite";
    ASSERT_EQ(std::system(("chmod 0777 " + shell_quote(dir.path) + " " +
                           shell_quote(dir.sub("letters")) + " " + shell_quote(dir.state) + " " +
                           shell_quote(state) + " " + shell_quote(state + "/follow") +
                           " && chmod 0666 " + shell_quote(dir.sub("letters/TAMRO###.DB")) +
                           " && chmod 0600 " + shell_quote(db))
                              .c_str()),
              0);
    auto bytes = [&db] {
        std::ifstream in(db, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    ASSERT_FALSE(before.empty());
    Outcome r = tamrovex({"--note", "letters/c.txt", "saved"},
                         "setpriv --reuid=nobody --regid=nogroup --clear-groups");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("state.sqlite"), std::string::npos) << r.err;
    EXPECT_TRUE(bytes() == before);
    struct stat st {};
    ASSERT_EQ(stat(db.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    const std::string kept = dir.read("letters/TAMRO###.DB");
    EXPECT_NE(kept.find("a's note"), std::string::npos);
    EXPECT_NE(kept.find("saved"), std::string::npos);
    // Its owner's next save keeps the note in the lost-and-found.
    save_letters();
    EXPECT_NE(tamrovex({"--lost"}).out.find(lost_line("letters/a.txt", "a's note")),
              std::string::npos);
}

// No open of a state file blocks: a FIFO in place of the database, or of an older file.
TEST_F(NotesFollow, AFifoInTheStateDirectoryBlocksNothing) {
    note("letters/a.txt", "a");
    for (const char *name : {"follow/state.sqlite", "follow/notes-lost"}) {
        SCOPED_TRACE(name);
        std::string state = dir.state + "/tamrovex";
        std::system(
            ("rm -rf " + shell_quote(state) + " && mkdir -p " + shell_quote(state) + "/follow")
                .c_str());
        ASSERT_EQ(mkfifo((state + "/" + name).c_str(), 0600), 0);
        Outcome r = tamrovex({"--list", "letters"});
        EXPECT_EQ(r.out, "a.txt\ta\n");
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
        struct stat st {};
        ASSERT_EQ(lstat((state + "/" + name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

// An older version's files are read once into the database and kept aside.
TEST_F(NotesFollow, TheOlderLostAndFoundIsImported) {
    std::string state = dir.state + "/tamrovex";
    ASSERT_EQ(std::system(("mkdir -p " + shell_quote(state) + "/follow").c_str()), 0);
    std::ofstream(state + "/follow/notes-lost", std::ios::binary)
        << "TVXLOST1" << lost_entry(9, "/gone", "old.txt", "kept by 1.0");
    Outcome r = tamrovex({"--lost"});
    EXPECT_EQ(r.out.rfind("/gone/old.txt\tkept by 1.0\t", 0), 0u) << r.out << r.err;
    EXPECT_EQ(access((state + "/follow/notes-lost.imported").c_str(), F_OK), 0);
    EXPECT_EQ(tamrovex({"--lost"}).out, r.out);
}

// A directory only listed (unpacked, copied) follows; --lost lists only what no file shows,
// --find sees what --list sees, and --forget of a shown note strips nothing.
TEST_F(NotesFollow, AListedDirectoryFollowsAndEveryListingAgrees) {
    note("letters/a.txt", "A");
    ASSERT_EQ(std::system(
                  ("cp -a " + shell_quote(dir.sub("letters")) + " " + shell_quote(dir.sub("copy")))
                      .c_str()),
              0);
    EXPECT_EQ(tamrovex({"--list", "copy"}).out, "a.txt\tA\n");
    mv("copy/a.txt", "archive/a.txt");
    note("copy/b.txt", "b"); // the copy's save drops the record
    Outcome listed = tamrovex({"--list", "archive"});
    EXPECT_EQ(listed.out, "a.txt\tA\n");
    EXPECT_EQ(listed.err, Followed1);
    EXPECT_EQ(tamrovex({"--lost"}).out, "");
    // --find says what followed as --list does.
    Outcome found = tamrovex({"--find", "a", "archive"});
    EXPECT_EQ(found.out, "archive/a.txt\tA\n");
    EXPECT_EQ(found.err, listed.err);
    EXPECT_EQ(tamrovex({"--lost", "--forget", "copy/a.txt"}).status, 1);
    EXPECT_EQ(tamrovex({"--list", "archive"}).out, "a.txt\tA\n");
}

// A note cleared where it followed stays cleared.
TEST_F(NotesFollow, ACleardNoteStaysCleared) {
    note("letters/a.txt", "to clear");
    mv("letters/a.txt", "archive/a.txt");
    EXPECT_EQ(tamrovex({"--list", "archive"}).out, "a.txt\tto clear\n");
    note("archive/a.txt", "");
    save_letters();
    EXPECT_EQ(tamrovex({"--list", "archive"}).out, "");
    EXPECT_EQ(tamrovex({"--lost"}).out, "");
}

// Into a directory of a smaller note size: shown cut there, kept whole in the lost-and-found;
// --restore gives a kept note to another file.
TEST_F(NotesFollow, ANoteIntoASmallerNoteSizeIsKeptWhole) {
    const std::string whole = "twenty-nine characters long!!";
    ASSERT_EQ(whole.size(), 29u);
    dir.write("archive/z.txt", "z");
    {
        // A database of note size 16 in the archive.
        std::string db(1, '\x10');
        db += '\x01';
        std::ofstream(dir.sub("archive/TAMRO###.DB"), std::ios::binary) << db;
    }
    std::ofstream(dir.sub("letters/TAMRO###.DB"), std::ios::binary) << std::string("\x28\x01");
    note("letters/a.txt", whole);
    mv("letters/a.txt", "archive/a.txt");
    Outcome r = tamrovex({"--list", "archive"});
    EXPECT_EQ(r.out, "a.txt\t" + whole.substr(0, 16) + "\n");
    EXPECT_NE(r.err.find("kept whole"), std::string::npos) << r.err;
    EXPECT_NE(tamrovex({"--lost"}).out.find(whole), std::string::npos);
    EXPECT_EQ(tamrovex({"--lost", "--restore", "archive/a.txt", "letters/b.txt"}).status, 0);
    EXPECT_EQ(tamrovex({"--list", "letters"}).out, "b.txt\t" + whole + "\n");
    EXPECT_EQ(tamrovex({"--lost"}).out.find(whole), std::string::npos);
}

// kill -9 at any point of saves that drop records: each note is in its database or lost.
TEST_F(NotesFollow, KilledSavesLoseNoNote) {
    const int rounds = 40;
    for (int i = 0; i < rounds; ++i) {
        std::string name = "letters/k" + std::to_string(i) + ".txt";
        dir.write(name, "k");
        note(name, "kill " + std::to_string(i));
        ASSERT_EQ(unlink(dir.sub(name).c_str()), 0);
        pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c",
                  ("cd " + shell_quote(dir.path) + " && exec " + shell_quote(tamrovex_binary()) +
                   " --note letters/c.txt r" + std::to_string(i) + " >/dev/null 2>&1")
                      .c_str(),
                  nullptr);
            _exit(127);
        }
        usleep(static_cast<useconds_t>((i * 1237) % 20000)); // anywhere in the save
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    save_letters();
    std::string lost = tamrovex({"--lost"}).out + dir.read("letters/TAMRO###.DB");
    for (int i = 0; i < rounds; ++i)
        EXPECT_NE(lost.find("kill " + std::to_string(i) + "\t"), std::string::npos) << i;
}

// Two copies saving at once: both saves' dropped notes are kept.
TEST_F(NotesFollow, TwoCopiesSavingAtOnceKeepEveryNote) {
    dir.mkdir("other");
    for (int i = 0; i < 20; ++i) {
        for (const char *d : {"letters", "other"}) {
            std::string name = std::string(d) + "/g" + std::to_string(i);
            dir.write(name, "g");
            note(name, std::string(d) + " " + std::to_string(i));
            ASSERT_EQ(unlink(dir.sub(name).c_str()), 0);
        }
    }
    dir.write("other/keep", "k");
    std::string run = "cd " + shell_quote(dir.path) + " && " + shell_quote(tamrovex_binary());
    ASSERT_EQ(
        std::system(
            (run + " --note letters/c.txt x & " + run + " --note other/keep y & wait").c_str()),
        0);
    std::string lost = tamrovex({"--lost"}).out;
    for (int i = 0; i < 20; ++i)
        for (const char *d : {"letters", "other"})
            EXPECT_NE(lost.find(std::string(d) + " " + std::to_string(i) + "\t"), std::string::npos)
                << d << i;
}

} // namespace
} // namespace tvx::test
