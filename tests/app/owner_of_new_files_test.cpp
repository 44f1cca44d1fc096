// Root at work in another user's directory under umask 077: the notes, options and report files
// it makes there are that user's, of the directory's group, mode 0644, so that the owner is not
// locked out of them; a file that was there keeps its owner and mode.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <ios>
#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/session_fixture.h"
#include "support/real_component.h"
#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

using namespace keys;

constexpr uid_t Owner = 65534, Other = 65533;
constexpr gid_t DirectoryGroup = 65532; // not the owner's group: the directory's is taken

// Sets the umask until the end of the scope.
struct ScopedUmask {
    explicit ScopedUmask(mode_t mask) : saved(umask(mask)) {}
    ~ScopedUmask() { umask(saved); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;
    mode_t saved;
};

struct Owned {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool operator==(const Owned &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Owned &o) {
    return os << o.uid << ":" << o.gid << " " << std::oct << o.mode << std::dec;
}

Owned owned(const std::string &path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {0, 0, 0};
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

struct NewFileCase {
    const char *what;
    const char *file;
    std::string before; // the file's bytes when it is there already
    std::function<int(const TempDir &)> run;
};

std::vector<NewFileCase> cases() {
    auto session = [](std::vector<std::string> keys) {
        return [keys](const TempDir &) { return run_session(keys).status; };
    };
    return {
        {"--note", "TAMRO###.DB", Header,
         [](const TempDir &) { return run_script(RunMode::Note, "alpha.txt", "Hi").status; }},
        {"F2", "TAMRO###.DB", Header, session({"Hi", F2})},
        {"Quit", "TAMRO###.DB", Header, session(ThreeFileSession::with_quit({"Hi"}))},
        {"Save Options", "TAMRO###.CFG", "", session({Esc, "o", Up, Enter, Enter})},
        {"Print Notes to Disk", "TAMRO###.PRT", "an old report", session({Esc, "p", Enter, Esc})},
    };
}

struct OwnerOfNewFiles : ::testing::Test {
    void SetUp() override { REQUIRE_ROOT("works in a directory of another user's"); }
};

TEST_F(OwnerOfNewFiles, AreTheDirectoryOwnersWithTheModeTheOwnerWouldHaveMade) {
    ScopedUmask mask(077);
    for (const NewFileCase &c : cases()) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_three_files(dir);
        ASSERT_EQ(chown(dir.path.c_str(), Owner, DirectoryGroup), 0);
        EXPECT_EQ(c.run(dir), 0);
        EXPECT_EQ(owned(dir.sub(c.file)), (Owned{Owner, DirectoryGroup, 0644}));
    }
}

TEST_F(OwnerOfNewFiles, AFileThatWasThereKeepsItsOwnerAndMode) {
    ScopedUmask mask(077);
    for (NewFileCase &c : cases()) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_three_files(dir);
        if (c.before.empty()) c.before = options_record(dir.sub(c.file), 1, 16);
        dir.write(c.file, c.before);
        ASSERT_EQ(chown(dir.sub(c.file).c_str(), Other, Other), 0);
        ASSERT_EQ(chmod(dir.sub(c.file).c_str(), 0640), 0);
        ASSERT_EQ(chown(dir.path.c_str(), Owner, DirectoryGroup), 0);
        // Held open, the old file keeps its inode from a new file: a new inode shows it replaced.
        const int old_fd = open(dir.sub(c.file).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(old_fd, 0);
        EXPECT_EQ(c.run(dir), 0);
        struct stat old {
        }, now{};
        ASSERT_EQ(fstat(old_fd, &old), 0);
        close(old_fd);
        ASSERT_EQ(stat(dir.sub(c.file).c_str(), &now), 0);
        EXPECT_NE(now.st_ino, old.st_ino);
        EXPECT_EQ(owned(dir.sub(c.file)), (Owned{Other, Other, 0640}));
    }
}

// In the running user's own directory the umask holds, as before.
TEST_F(OwnerOfNewFiles, InTheUsersOwnDirectoryTheUmaskHolds) {
    ScopedUmask mask(077);
    TempDir dir;
    write_three_files(dir);
    EXPECT_EQ(run_script(RunMode::Note, "alpha.txt", "Hi").status, 0);
    EXPECT_EQ(owned(dir.sub("TAMRO###.DB")), (Owned{0, 0, 0600}));
}

} // namespace
} // namespace tvx::test
