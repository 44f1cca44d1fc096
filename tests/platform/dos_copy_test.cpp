// The copy beside its target and the rename that never replaces, below the dialogs: what the
// sessions cannot time, a name taken while the copy runs, and sources the kernel cannot copy.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/fs/dos_copy.h"
#include "platform/fs/dos_file_info.h"
#include "platform/fs/dosfs.h"
#include "platform/fs/owners.h"
#include "support/host_faults.h"
#include "support/test_support.h"

namespace tvx {
namespace {

using test::dos_find_files;
using test::TempDir;

struct DosCopy : ::testing::TestWithParam<bool> {
    TempDir dir;
    void SetUp() override {
        dos_reset();
        host_faults_reset();
        dos_copy_use_fallbacks(GetParam());
        dir.write("a.txt", "source bytes");
    }
    void TearDown() override {
        dos_copy_use_fallbacks(false);
        dos_reset();
        host_faults_reset();
    }
    int hidden_files() {
        std::vector<DosEntry> entries;
        dos_find_files(entries);
        int n = 0;
        for (const DosEntry &e : entries)
            n += e.host_name[0] == '.';
        return n;
    }
    // Copies a.txt into target's hidden file; the target is not yet in place.
    void copy_into(DosCopyTarget &target, const std::string &name) {
        ASSERT_EQ(target.begin(name), 0);
        DosHandle from(dos_open("A.TXT", DosReadOnlyMode));
        MemBlock buffer(4096);
        ASSERT_EQ(dos_copy_contents(from.get(), target.handle(), buffer.get(), buffer.size()),
                  DosCopyDone);
    }
};

TEST_P(DosCopy, ANameTakenWhileTheCopyRanIsNotReplaced) {
    {
        DosCopyTarget target;
        copy_into(target, "NEW.TXT");
        EXPECT_FALSE(dir.exists("NEW.TXT"));
        dir.write("NEW.TXT", "someone else's");
        EXPECT_EQ(target.install(false), 1);
    }
    EXPECT_EQ(dir.read("NEW.TXT"), "someone else's");
    EXPECT_EQ(hidden_files(), 0);
}

TEST_P(DosCopy, AnOverlayReplacesOnlyOnInstallAndAnAbandonedCopyLeavesNothing) {
    dir.write("b.txt", "old");
    {
        DosCopyTarget target;
        copy_into(target, "B.TXT");
        EXPECT_EQ(dir.read("b.txt"), "old");
        EXPECT_EQ(target.install(true), 0);
    }
    EXPECT_EQ(dir.read("b.txt"), "source bytes");
    {
        DosCopyTarget target;
        copy_into(target, "C.TXT");
        EXPECT_EQ(hidden_files(), 1);
    } // gone without install
    EXPECT_FALSE(dir.exists("C.TXT"));
    EXPECT_EQ(hidden_files(), 0);
}

TEST_P(DosCopy, SourcesThatDoNotTellTheirSizeCopyWhole) {
    // /proc files report size 0; the kernel's copy sees nothing in them.
    DosHandle from(dos_open("/proc/self/status", DosReadOnlyMode));
    ASSERT_TRUE(from);
    DosCopyTarget target;
    ASSERT_EQ(target.begin("STATUS.TXT"), 0);
    MemBlock buffer(4096);
    ASSERT_EQ(dos_copy_contents(from.get(), target.handle(), buffer.get(), buffer.size()),
              DosCopyDone);
    ASSERT_EQ(target.install(false), 0);
    EXPECT_EQ(dir.read("STATUS.TXT").rfind("Name:", 0), 0u);
}

TEST_P(DosCopy, RenameRefusesEveryNameThatIsAnotherFile) {
    dir.write("b.txt", "b");
    ASSERT_EQ(link(dir.sub("a.txt").c_str(), dir.sub("HARD.TXT").c_str()), 0);
    std::vector<DosEntry> entries;
    ASSERT_EQ(dos_find_files(entries), 0);
    EXPECT_EQ(dos_rename_no_replace("A.TXT", "B.TXT"), 1);
    EXPECT_EQ(dos_rename_no_replace("A.TXT", "b.txt"), 1);
    EXPECT_EQ(dos_rename_no_replace("MISSING.TXT", "C.TXT"), 1);
    EXPECT_EQ(dos_rename_no_replace("A.TXT", "NODIR/C.TXT"), 1);
    // A second link of the same file already holds the name: nothing to do, nothing lost.
    EXPECT_EQ(dos_rename_no_replace("A.TXT", "HARD.TXT"), 0);
    EXPECT_EQ(dir.read("a.txt"), "source bytes");
    EXPECT_EQ(dir.read("b.txt"), "b");
    EXPECT_EQ(dos_rename_no_replace("A.TXT", "A.TXT"), 0); // the file's own name, upper case
    EXPECT_EQ(dir.read("A.TXT"), "source bytes");
    EXPECT_FALSE(dir.exists("a.txt"));
}

TEST_P(DosCopy, OneEntryByNameIsARegularFileOnly) {
    dir.mkdir("SUB");
    ASSERT_EQ(symlink("gone", dir.sub("broken").c_str()), 0);
    DosEntry e;
    EXPECT_EQ(dos_find_file("a.txt", e), 0);
    EXPECT_EQ(e.size, 12u);
    EXPECT_EQ(e.host_name, "a.txt");
    EXPECT_EQ(dos_find_file("SUB", e), 1);
    EXPECT_EQ(dos_find_file("BROKEN", e), 1);
    EXPECT_EQ(dos_find_file("", e), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, DosCopy, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &p) {
                             return p.param ? "Fallbacks" : "KernelCalls";
                         });

} // namespace
} // namespace tvx
