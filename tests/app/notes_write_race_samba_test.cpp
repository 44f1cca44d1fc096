// A Samba client writes the notes file in place while the real program saves: smbd opens the
// file with truncation for the client's put and holds it open while the data comes. The put
// reads a fifo that the test feeds only once the program has looked at the empty file, so the
// save meets the file in the middle of being written every time. Nothing the client writes may
// be lost, nor anything typed here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/notes_merge_cases.h"
#include "support/private_smbd.h"
#include "support/real_component.h"
#include "support/real_program.h"
#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

// smbclient's put of a fifo into TAMRO###.DB, held until fed.
struct HeldPut {
    explicit HeldPut(const PrivateSmbd &smbd, const std::string &fifo) {
        if (mkfifo(fifo.c_str(), 0600) != 0) return;
        out =
            open((smbd.root + "/put.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        client = spawn({smbd.smbclient, "//127.0.0.1/share", "-s", smbd.conf, "-p",
                        std::to_string(smbd.port), "-N", "-m", "NT1", "-t", "60", "-c",
                        "put \"" + fifo + "\" \"TAMRO###.DB\""},
                       out, false);
        // The fifo's writer opens once the client reads it (or the client has given up).
        wait_until([&] {
            writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return writer >= 0 || waitpid(client, &status, WNOHANG) == client;
        });
        if (writer >= 0) fcntl(writer, F_SETFL, 0);
    }
    ~HeldPut() {
        if (writer >= 0) close(writer);
        if (client > 0 && !finished) waitpid(client, &status, 0);
        if (out >= 0) close(out);
    }
    // The client's bytes, then the end of its file; its exit status.
    int feed(const std::string &bytes) {
        if (writer < 0) return -1;
        if (write(writer, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            return -1;
        close(writer);
        writer = -1;
        waitpid(client, &status, 0);
        finished = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t client = -1;
    int writer = -1, out = -1, status = 0;
    bool finished = false;
};

struct SambaWriteRace : ::testing::Test {
    TempDir dir;
    PrivateSmbd smbd{dir.path};

    void SetUp() override {
        REQUIRE_REAL("samba", smbd.missing());
        REQUIRE_REAL("tmux", tmux_missing());
        ASSERT_TRUE(smbd.start({.global = "  kernel oplocks = yes\n"})) << "smbd did not start:\n"
                                                                        << smbd.log();
        write_three_files(dir, "share");
    }
    void TearDown() override { smbd.stop(); }
    std::string db() const { return smbd.share + "/TAMRO###.DB"; }
    std::vector<std::string> kept() const { return files_in(dir.sub("state/tamrovex")); }
};

TEST_F(SambaWriteRace, AClientsPutInPlaceIsWaitedForAtF2QuitAndHangUp) {
    enum class Save { F2, Quit, HangUp };
    struct Case {
        const char *what;
        Save save;
        bool typed; // "x" over ALPHA's note
    };
    const Case cases[] = {
        {"F2, nothing typed", Save::F2, false},
        {"F2, a note typed", Save::F2, true},
        {"Quit, nothing typed", Save::Quit, false},
        {"Quit, a note typed", Save::Quit, true},
        {"hang-up, nothing typed", Save::HangUp, false},
        {"hang-up, a note typed", Save::HangUp, true},
    };
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(run++);
        dir.write_settled("share/TAMRO###.DB", Loaded);
        for (const std::string &f : kept())
            unlink(f.c_str());
        RealProgram program(smbd.share, dir.sub("state"), dir.sub("tvx" + tag + ".pid"),
                            dir.sub("err" + tag + ".txt"));
        ASSERT_TRUE(program.ready()) << program.tmux.screen_text();
        if (c.typed) {
            program.tmux.send({"x"});
            ASSERT_TRUE(program.tmux.wait_for("x0")) << program.tmux.screen_text();
        }
        if (c.save == Save::Quit) {
            program.tmux.send({"Escape", "Left", "Enter"});
            ASSERT_TRUE(program.tmux.wait_for("Exit  TAMROVEX ?")) << program.tmux.screen_text();
        }
        // The client's put has truncated the file and smbd holds it open for writing.
        HeldPut put(smbd, dir.sub("fifo" + tag));
        ASSERT_GE(put.writer, 0) << file_bytes(smbd.root + "/put.out");
        ASSERT_TRUE(wait_until([&] {
            struct stat st {};
            return stat(db().c_str(), &st) == 0 && st.st_size == 0 && !writers_of(db()).empty();
        }));
        FileLooks looks(db(), program.pid());
        switch (c.save) {
        case Save::F2: program.tmux.send({"F2"}); break;
        case Save::Quit: program.tmux.send({"y"}); break;
        case Save::HangUp: program.signal(SIGHUP); break;
        }
        // Once the program has looked at the file being written, the client's data comes.
        EXPECT_TRUE(looks.wait());
        EXPECT_EQ(put.feed(TheirChange), 0) << file_bytes(smbd.root + "/put.out");
        if (c.save == Save::F2) {
            ASSERT_TRUE(program.quit()) << program.tmux.screen_text();
        }
        EXPECT_EQ(program.exit_status(), 0) << program.err();
        // The client's BETA and README and, where typed, this side's ALPHA.
        EXPECT_EQ(file_bytes(db()), c.typed ? MergedChange : TheirChange);
        EXPECT_TRUE(kept().empty());
    }
}

} // namespace
} // namespace tvx::test
