// The program's own files under attack and after a kill: symbolic links planted by another
// user, temporary files a killed save left, things that are not files at all.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/base/critical.h"
#include "platform/fs/dos_safety.h"
#include "platform/fs/dosfs.h"
#include "support/host_faults.h"
#include "support/real_component.h"
#include "support/test_support.h"

namespace tvx {
namespace {

using test::dos_find_files;
using test::TempDir;

// Two ids that differ from each other and from 0, which the tests take as the running user. Giving
// files to them needs root's rights.
constexpr uid_t Nobody = 65534, Other = 65533;

// Names straight from readdir, temporary files included, to set against the program's own listing.
// They are sorted because readdir promises no order; a directory that cannot be opened gives an
// empty list.
std::vector<std::string> on_disk(const std::string &path) {
    std::vector<std::string> out;
    if (DIR *d = opendir(path.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                out.push_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The names stay in the order dos_find_files gives, which the expected lists depend on. The search
// also deletes stale temporary files, so a call changes the directory.
std::vector<std::string> listed() {
    std::vector<DosEntry> entries;
    EXPECT_EQ(dos_find_files(entries), 0);
    std::vector<std::string> out;
    for (const DosEntry &e : entries)
        out.push_back(e.host_name);
    return out;
}

struct FileSafety : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        dos_reset();
        host_faults_reset();
        critical_reset();
    }
    void TearDown() override {
        dos_reset();
        host_faults_reset();
    }
};

// The names whose temporary files earlier versions wrote as ".~" NAME "." and six characters.
const char *const EarlierBases[] = {"TAMRO###.DB", "TAMRO###.CFG"};

TEST_F(FileSafety, TemporaryFilesAreNeverListedAndOnlyOurStaleOnesGo) {
    REQUIRE_ROOT("gives a file to another user");
    dos_name_earlier_temp_bases(EarlierBases, 2);
    ASSERT_EQ(chmod(dir.path.c_str(), 01777), 0); // a shared directory
    dir.write("alpha.txt", "a");
    dir.write(".~thesis.tvx2024ab", "another user's, named like one");
    ASSERT_EQ(chown(dir.sub(".~thesis.tvx2024ab").c_str(), Nobody, Nobody), 0);
    dir.write(".~notes.backup", "the user's own"); // looks a little like one, is not
    dir.write(".~TAMRO###.DB.tvxAb3dE9", "left by a kill");
    dir.write(".~TAMRO###.DB.x1Y2z3", "left by a kill of an earlier version");
    dir.write(".~tamro###.cfg.Q9w8E7", "the same, another spelling");
    dir.write(".~REPORT.TXT.tvx000000", "a live program's, being written");
    int live = open(dir.sub(".~REPORT.TXT.tvx000000").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX), 0);

    EXPECT_EQ(listed(), (std::vector<std::string>{".~notes.backup", "alpha.txt"}));
    EXPECT_EQ(on_disk(dir.path),
              (std::vector<std::string>{".~REPORT.TXT.tvx000000", ".~notes.backup",
                                        ".~thesis.tvx2024ab", "alpha.txt"}));
    close(live);
    listed();
    EXPECT_EQ(on_disk(dir.path),
              (std::vector<std::string>{".~notes.backup", ".~thesis.tvx2024ab", "alpha.txt"}));
}

// Both ways of making the new file go through four failures and one success. A failed replace
// returns 1 and must leave the old bytes and no second name.
TEST_F(FileSafety, ReplaceLeavesNoTemporaryNameBehind) {
    const int steps[] = {DosFaultOpen, DosFaultWrite, DosFaultFlush, DosFaultRename};
    for (bool named : {false, true}) {
        dos_use_named_new_files(named); // as on a file system without unnamed files
        // The pass before ended with "new" in the file, so the old text is put back for the
        // failures to preserve.
        dir.write("TAMRO###.DB", "old");
        for (int step : steps) {
            dos_inject_error(static_cast<DosFaultStep>(step), EIO);
            EXPECT_EQ(dos_replace_file("TAMRO###.DB", "new", 3, nullptr), 1) << step << named;
            EXPECT_EQ(on_disk(dir.path), std::vector<std::string>{"TAMRO###.DB"}) << step;
            EXPECT_EQ(dir.read("TAMRO###.DB"), "old");
        }
        // Nothing clears the last injected fault, so this succeeds only if a fault is spent by the
        // call it fails.
        ASSERT_EQ(dos_replace_file("TAMRO###.DB", "new", 3, nullptr), 0);
        EXPECT_EQ(on_disk(dir.path), std::vector<std::string>{"TAMRO###.DB"});
        EXPECT_EQ(dir.read("TAMRO###.DB"), "new");
    }
}

// A link planted as each file the program writes, to a private file. It is read through when it
// is the running user's or the directory owner's, and where the running user does not own the
// directory only when the link and its file are both the running user's; written through only
// when the link and its file are both the running user's.
TEST_F(FileSafety, ALinkIsReadThroughByItsOwnersRuleAndWrittenThroughOnlyWhenAllIsOurs) {
    REQUIRE_ROOT("gives links, files and directories to other users");
    struct Case {
        const char *what;
        uid_t link_owner, directory_owner, file_owner;
        bool read, written;
    };
    const Case cases[] = {
        {"the running user's link to the user's file", 0, 0, 0, true, true},
        {"another user's link", Nobody, 0, 0, false, false},
        {"the directory owner's link to the user's file", Nobody, Nobody, 0, false, false},
        {"the running user's link to another user's file", 0, 0, Other, true, false},
        {"the directory owner's link to a third user's file", Nobody, Nobody, Other, false, false},
        {"the running user's link in another's directory", 0, Nobody, 0, true, true},
        {"the running user's link to another's file in another's directory", 0, Nobody, Other,
         false, false},
    };
    dir.mkdir("private");
    ASSERT_EQ(chmod(dir.sub("private").c_str(), 0700), 0);
    dir.mkdir("shared");
    ASSERT_EQ(chmod(dir.sub("shared").c_str(), 01777), 0);
    ASSERT_EQ(chdir(dir.sub("shared").c_str()), 0);
    for (const Case &c : cases) {
        for (const char *name : {"TAMRO###.DB", "TAMRO###.CFG", "TAMRO###.PRT", "descript.ion"}) {
            std::string target = dir.sub(std::string("private/") + name);
            dir.write(std::string("private/") + name, "private");
            ASSERT_EQ(chmod(target.c_str(), 0600), 0);
            ASSERT_EQ(chown(target.c_str(), c.file_owner, c.file_owner), 0);
            unlink(name);
            ASSERT_EQ(symlink(target.c_str(), name), 0);
            ASSERT_EQ(lchown(name, c.link_owner, c.link_owner), 0);
            ASSERT_EQ(chown(".", c.directory_owner, 0), 0);
            std::string what = std::string(c.what) + ", " + name;

            EXPECT_EQ(dos_own_file(name), c.read ? DosOwnRegular : DosOwnRefused) << what;
            int h = dos_open_own(name, DosReadOnlyMode);
            EXPECT_EQ(h > 0, c.read) << what;
            if (h > 0) dos_close(h);
            errno = 0;
            EXPECT_EQ(dos_replace_file(name, "saved", 5, nullptr), c.written ? 0 : 1) << what;
            if (!c.written) {
                EXPECT_EQ(errno, EACCES) << what;
            }
            EXPECT_EQ(dir.read(std::string("private/") + name), c.written ? "saved" : "private")
                << what;
            struct stat st {};
            ASSERT_EQ(lstat(name, &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << what; // the link itself stays
            for (const std::string &left : on_disk(dir.sub("private")))
                EXPECT_NE(left.substr(0, 2), ".~") << what; // no temporary file left
        }
    }
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
}

// The rule itself, for users other than root too.
TEST(LinkRule, ReadThroughALink) {
    struct Case {
        uid_t me, directory_owner, link_owner, file_owner;
        bool read;
    };
    const Case cases[] = {
        {1000, 1000, 1000, 1000, true},  // all the user's own
        {1000, 1000, 1000, 0, true},     // the user's link to a file the user may read or not
        {1000, 1000, 2000, 1000, false}, // another user's link in the user's directory
        {1000, 2000, 2000, 2000, false}, // the owner's link, where the user is not the owner
        {0, 1000, 1000, 0, false},       // root in a user's directory: the user's link to root's
        {0, 1000, 0, 0, true},           // root's own link to root's own file
        {0, 1000, 0, 1000, false},       // root's link to another's file, in another's directory
    };
    for (const Case &c : cases)
        EXPECT_EQ(dosfs::may_read_through_link(c.me, c.directory_owner, c.link_owner, c.file_owner),
                  c.read)
            << c.me << " " << c.directory_owner << " " << c.link_owner << " " << c.file_owner;
}

TEST_F(FileSafety, OnlyRegularFilesAreOpenedOrReplaced) {
    REQUIRE_ROOT("makes a device node");
    ASSERT_EQ(mkfifo("TAMRO###.DB", 0644), 0);
    // A zero device of the test's own, never the system's: a replace that wrongly followed the
    // link would put a file in its place.
    if (mknod("zero", S_IFCHR | 0666, makedev(1, 5)) != 0) GTEST_SKIP() << "no mknod here";
    ASSERT_EQ(symlink("zero", "TAMRO###.CFG"), 0);
    dir.mkdir("TAMRO###.PRT");
    for (const char *name : {"TAMRO###.DB", "TAMRO###.CFG", "TAMRO###.PRT"}) {
        EXPECT_EQ(dos_open(name, DosReadOnlyMode), -1) << name; // a FIFO would block here
        EXPECT_EQ(dos_open_own(name, DosReadWriteMode), -1) << name;
        EXPECT_EQ(dos_own_file(name), DosOwnRefused) << name;
        EXPECT_EQ(dos_replace_file(name, "x", 1, nullptr), 1) << name;
    }
    struct stat st {};
    ASSERT_EQ(stat("TAMRO###.DB", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat("TAMRO###.CFG", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat("zero", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

} // namespace
} // namespace tvx
