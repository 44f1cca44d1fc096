// A TAMRO###.DB that is a symbolic link: read through only when the link belongs to the running
// user or to the directory's owner and, where the running user does not own the directory, only
// when the link and its file are both the running user's; saved through only when the link and
// its file both belong to the running user. Another user's link in a shared directory reads as no
// database; a save the link may not take is refused like any failed save.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/real_component.h"
#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

using namespace keys;

TEST(SymlinkedNotes, ReadAsTheOwnersRuleSaysAndSavedThroughOnlyWhenAllIsOurs) {
    REQUIRE_ROOT("gives links, files and directories to other users");
    struct Case {
        const char *what;
        uid_t link_owner, directory_owner, file_owner;
        bool read, saved;
    };
    const Case cases[] = {
        {"the running user's link", 0, 0, 0, true, true},
        {"another user's link", 65534, 0, 0, false, false},
        // Root in another user's directory: the owner's link to root's own file is not read
        // (its notes would go into a database the owner reads), nor to a third user's.
        {"the directory owner's link", 65534, 65534, 0, false, false},
        {"the directory owner's link to a third user's file", 65534, 65534, 65533, false, false},
        {"the running user's link in another user's directory", 0, 65534, 0, true, true},
    };
    for (const Case &c : cases) {
        TempDir dir;
        ScopedEnv state("XDG_STATE_HOME", dir.sub("state").c_str()); // the refused one's hang-up
        dir.mkdir("private");
        const std::string secret = Header + note_record(Alpha, "secret");
        dir.write("private/root.db", secret);
        ASSERT_EQ(chmod(dir.sub("private/root.db").c_str(), 0600), 0);
        ASSERT_EQ(chown(dir.sub("private/root.db").c_str(), c.file_owner, c.file_owner), 0);
        dir.mkdir("shared");
        ASSERT_EQ(chmod(dir.sub("shared").c_str(), 01777), 0);
        ASSERT_EQ(chown(dir.sub("shared").c_str(), c.directory_owner, 0), 0);
        dir.write("shared/alpha.txt", "a");
        ASSERT_EQ(chdir(dir.sub("shared").c_str()), 0);
        ASSERT_EQ(symlink(dir.sub("private/root.db").c_str(), "TAMRO###.DB"), 0);
        ASSERT_EQ(lchown("TAMRO###.DB", c.link_owner, c.link_owner), 0);

        SessionResult r = run_session({"X", F2, Home});
        EXPECT_EQ(r.screens[0].text(17, 3, 6), c.read ? "secret" : "      ") << c.what;
        std::string after_f2 = r.screens[2].text(20, 11, 33);
        EXPECT_EQ(after_f2 == "1011 - Error While Saving Notes !", !c.saved) << c.what;
        EXPECT_EQ(dir.read("private/root.db"),
                  c.saved ? Header + note_record(Alpha, "Xecret") : secret)
            << c.what;
        struct stat st {};
        ASSERT_EQ(lstat("TAMRO###.DB", &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.what;
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
}

} // namespace
} // namespace tvx::test
