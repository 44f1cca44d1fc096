// The program must end (a hang-up, a signal) and cannot save: the notes go to a recovery file
// in the user's state directory, in the database's own format, and the exit status says so.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "platform/fs/dosfs.h"
#include "support/host_faults.h"
#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

using namespace keys;

std::vector<std::string> names_in(const std::string &path) {
    std::vector<std::string> out;
    if (DIR *d = opendir(path.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

TEST(NotesRecovery, AHangUpWhoseSaveFailsLeavesTheNotesInTheStateDirectory) {
    struct Case {
        const char *what;
        bool xdg; // XDG_STATE_HOME set, else HOME/.local/state
        bool read_only;
        int injected;
    };
    const Case cases[] = {{"read-only database", true, true, 0},
                          {"full disk", false, false, ENOSPC},
                          {"device failure", true, false, EIO}};
    for (const Case &c : cases) {
        TempDir dir;
        dir.mkdir("work");
        dir.write("work/alpha.txt", "a");
        const std::string old = Header + note_record(Alpha, "stored");
        dir.write("work/TAMRO###.DB", old);
        ASSERT_EQ(chdir(dir.sub("work").c_str()), 0);
        if (c.read_only) {
            ASSERT_EQ(dos_set_attributes("TAMRO###.DB", DosReadOnly), 0);
        }
        ScopedEnv xdg("XDG_STATE_HOME", c.xdg ? dir.sub("xdg").c_str() : nullptr);
        ScopedEnv home("HOME", dir.sub("home").c_str());
        const std::string state =
            c.xdg ? dir.sub("xdg/tamrovex") : dir.sub("home/.local/state/tamrovex");

        SessionResult r = run_session({"new"}, [&](std::size_t, const ScreenSnapshot &) {
            if (c.injected) dos_inject_write_error(c.injected); // strikes the hang-up's save
        });
        EXPECT_EQ(r.status, 3) << c.what;
        EXPECT_EQ(dir.read("work/TAMRO###.DB"), old) << c.what;
        struct stat st {};
        ASSERT_EQ(stat(state.c_str(), &st), 0) << c.what;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
        std::vector<std::string> files = names_in(state);
        std::erase(files, "follow"); // the state database's folder, beside the recovery files
        ASSERT_EQ(files.size(), 1u) << c.what;
        // Named after the directory and the time; the bytes a compacting save would write.
        std::string escaped = dir.sub("work").substr(1);
        for (char &ch : escaped)
            if (ch == '/') ch = '_';
        EXPECT_TRUE(std::regex_match(files[0], std::regex(".*\\.[0-9]{8}-[0-9]{6}\\.DB")))
            << files[0];
        EXPECT_EQ(files[0].substr(0, escaped.size() + 1), escaped + ".") << files[0];
        EXPECT_EQ(dir.read((c.xdg ? "xdg/tamrovex/" : "home/.local/state/tamrovex/") + files[0]),
                  Header + note_record(Alpha, "newred"))
            << c.what;
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
}

TEST(NotesRecovery, NothingUnsavedLeavesNoRecoveryFile) {
    // The hang-up's save fails, but every note is on disk as the program has it.
    struct Case {
        const char *what;
        std::vector<std::string> keys;
        bool read_only;
        int injected;                  // strikes the hang-up's save, after the last key
        const char *comment = nullptr; // beta.doc's user.xdg.comment
    };
    const Case cases[] = {
        {"a read-only database only viewed", {Down, Up}, true, 0},
        {"a note typed and taken back", {"x", Left, "s"}, true, 0},
        {"a file's comment shown as its note", {Down, Up}, true, 0, "from the comment"},
        {"a note saved before", {"new", F2, Home}, false, ENOSPC},
    };
    for (const Case &c : cases) {
        TempDir dir;
        dir.write("alpha.txt", "a");
        dir.write("TAMRO###.DB", Header + note_record(Alpha, "stored"));
        if (c.comment) {
            dir.write("beta.doc", "b");
            ASSERT_EQ(setxattr(dir.sub("beta.doc").c_str(), "user.xdg.comment", c.comment,
                               std::strlen(c.comment), 0),
                      0);
        }
        if (c.read_only) {
            ASSERT_EQ(dos_set_attributes("TAMRO###.DB", DosReadOnly), 0);
        }
        ScopedEnv xdg("XDG_STATE_HOME", dir.sub("state").c_str());
        SessionResult r = run_session(c.keys, [&](std::size_t key, const ScreenSnapshot &) {
            if (key + 1 == c.keys.size() && c.injected) dos_inject_write_error(c.injected);
        });
        EXPECT_EQ(r.status, 0) << c.what;
        // No recovery file (the index of the noted files lives there too).
        for (const std::string &name : names_in(dir.sub("state/tamrovex")))
            EXPECT_EQ(name.find(".DB"), std::string::npos) << c.what << ": " << name;
        // F2 wrote every record, the hang-up's save nothing.
        EXPECT_EQ(dir.read("TAMRO###.DB"),
                  c.read_only ? Header + note_record(Alpha, "stored")
                              : Header + note_record(Alpha, "newred") +
                                    note_record(std::string("TAMRO###.DB\0", 12), ""))
            << c.what;
    }
}

} // namespace
} // namespace tvx::test
