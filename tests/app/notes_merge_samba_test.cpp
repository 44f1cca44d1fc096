// A DOS or Windows user of a Samba share changes the notes file while the program has the same
// directory open: against a real smbd of the test's own, every save merges what the client
// wrote, and nothing the client wrote is lost without a word.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <ios>
#include <string>
#include <thread>
#include <vector>

#include "app/notes_merge_cases.h"
#include "app/session_fixture.h"
#include "support/private_smbd.h"
#include "support/real_component.h"
#include "support/session_files.h"
#include "support/tmux.h"

namespace tvx::test {
namespace {

using namespace keys;

// The three files and a notes database in a share of a private smbd (its own port, every
// folder of its own in the test's temporary directory), listed by the program from the share.
struct SambaNotes : ::testing::Test {
    TempDir dir;
    PrivateSmbd smbd{dir.path};
    ScopedEnv xdg{"XDG_STATE_HOME", dir.sub("state").c_str()};

    void SetUp() override {
        REQUIRE_REAL("samba", smbd.missing());
        ASSERT_TRUE(smbd.start({.global = "  kernel oplocks = yes\n"})) << "smbd did not start:\n"
                                                                        << smbd.log();
        write_three_files(dir, "share");
        ASSERT_EQ(chdir(smbd.share.c_str()), 0);
    }

    void TearDown() override {
        if (chdir(dir.path.c_str()) != 0) ADD_FAILURE() << "cannot leave the share";
        smbd.stop();
    }

    void client(const std::string &command) {
        RunResult r = smbd.client({"-t", "10", "-c", command});
        ASSERT_EQ(r.status, 0) << command << ":\n" << r.output << r.errors;
    }
    // The client puts a database: over the old one in place, or as a new file renamed over it
    // (as an editor saves).
    void client_puts(const std::string &bytes, bool in_place) {
        const std::string local = dir.sub("client.db");
        std::ofstream(local, std::ios::binary) << bytes;
        if (in_place)
            client("put \"" + local + "\" \"TAMRO###.DB\"");
        else
            client("put \"" + local +
                   "\" \"CLIENT.TMP\"; rename \"CLIENT.TMP\" \"TAMRO###.DB\" -f");
    }
    // What the client reads back ("" when there is no file).
    std::string client_gets() {
        const std::string local = dir.sub("got.db");
        unlink(local.c_str());
        RunResult r = smbd.client({"-t", "10", "-c", "get \"TAMRO###.DB\" \"" + local + "\""});
        return r.status == 0 ? file_bytes(local) : "";
    }
    std::vector<std::string> kept() { return files_in(dir.sub("state/tamrovex")); }
    void start_over() {
        dir.write("share/TAMRO###.DB", Loaded);
        for (const std::string &f : kept())
            unlink(f.c_str());
    }
};

TEST_F(SambaNotes, WhatAClientPutWhileNotesAreTypedIsMergedAtEverySave) {
    for (bool in_place : {false, true}) {
        for (const MergingSave &s : every_merging_save()) {
            SCOPED_TRACE(std::string(s.what) + (in_place ? ", written in place" : ", replaced"));
            start_over();
            ino_t before = 0, after_put = 0;
            std::string file;
            SessionResult r = run_session(s.keys, [&](std::size_t key, const ScreenSnapshot &) {
                struct stat st {};
                if (key == 1) {
                    stat("TAMRO###.DB", &st);
                    before = st.st_ino;
                    client_puts(TheirChange, in_place);
                    stat("TAMRO###.DB", &st);
                    after_put = st.st_ino;
                }
                if (s.done && key == s.done) file = client_gets();
            });
            if (!s.done) file = client_gets();
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(before == after_put, in_place);
            EXPECT_EQ(file, s.file);
            EXPECT_TRUE(kept().empty());
        }
    }
}

TEST_F(SambaNotes, WithNothingTypedTheClientsFileStaysAsItWasWritten) {
    const std::string theirs = Header + note_record(Beta, "") + note_record(Alpha, "a1");
    for (bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "put");
        start_over();
        SessionResult r = run_session(ThreeFileSession::with_quit({Home}),
                                      [&](std::size_t key, const ScreenSnapshot &) {
                                          if (key != 0) return;
                                          if (deleted)
                                              client("del \"TAMRO###.DB\"");
                                          else
                                              client_puts(theirs, true);
                                      });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(client_gets(), deleted ? "" : theirs);
        EXPECT_EQ(dir.exists("share/TAMRO###.DB"), !deleted);
    }
}

TEST_F(SambaNotes, AClashOrADeletionUnderTypedNotesIsAskedAbout) {
    const std::string theirs = Header + note_record(Alpha, "t0") + note_record(Beta, "b1");
    struct Case {
        const char *what;
        bool deleted;
        const char *answer;
        std::string file; // as the client reads it after the answer ("": no file)
    };
    const Case cases[] = {
        {"clash, Y", false, "y",
         Header + note_record(Alpha, "x0") + note_record(Beta, "b1") + note_record(Readme, "") +
             DbRow},
        {"clash, N", false, "n", theirs},
        {"deleted, Y", true, "y",
         Header + note_record(Alpha, "x0") + note_record(Beta, "") + note_record(Readme, "") +
             DbRow},
        {"deleted, N", true, "n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start_over();
        const bool no = c.answer[0] == 'n';
        std::vector<std::string> keys = {"x", F2, c.answer};
        if (no) keys.push_back(Enter); // past 1017
        keys.push_back(Home);
        std::string file = "unread";
        SessionResult r = run_session(keys, [&](std::size_t key, const ScreenSnapshot &) {
            if (key == 1) {
                if (c.deleted)
                    client("del \"TAMRO###.DB\"");
                else
                    client_puts(theirs, true);
            }
            if (key == keys.size() - 1) file = client_gets();
        });
        EXPECT_TRUE(shown(r, 20, 11, Merge));
        EXPECT_EQ(file, c.file);
        if (no) {
            // This side's notes whole, and at the hang-up the clash again, asked of nobody.
            EXPECT_EQ(r.status, 3);
            std::vector<std::string> contents;
            for (const std::string &f : kept())
                contents.push_back(file_bytes(f));
            std::sort(contents.begin(), contents.end());
            EXPECT_EQ(contents, (std::vector<std::string>{Header + note_record(Alpha, "x0"),
                                                          Header + note_record(Alpha, "x0") +
                                                              note_record(Beta, "b0")}));
            EXPECT_EQ(client_gets(), c.file);
        } else {
            EXPECT_EQ(r.status, 0);
            EXPECT_TRUE(kept().empty());
        }
    }
}

// smbclient connected ahead of the moment its command must run, so that the command is then
// one exchange with smbd, however long a busy machine takes to start a client and connect it.
// Its standard input is a FIFO, its output line-buffered (stdbuf), so that the greeting it
// prints once connected can be waited for.
struct ConnectedClient {
    ConnectedClient(const PrivateSmbd &smbd, const std::string &fifo) {
        // Opened to read as well, so that neither this open nor the client's waits for the other.
        const std::string stdbuf = find_program("stdbuf");
        if (stdbuf.empty() || mkfifo(fifo.c_str(), 0600) != 0 ||
            (to = open(fifo.c_str(), O_RDWR | O_CLOEXEC)) < 0)
            return;
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        pid = spawn({stdbuf, "-oL", smbd.smbclient, "//127.0.0.1/share", "-s", smbd.conf, "-p",
                     std::to_string(smbd.port), "-N", "-m", "NT1", "-t", "10"},
                    out[1], false, fifo);
        close(out[1]);
        from = out[0];
    }
    ~ConnectedClient() { finish(""); }
    ConnectedClient(const ConnectedClient &) = delete;
    ConnectedClient &operator=(const ConnectedClient &) = delete;

    // Whether it connected: it greets once the share is open, and ends when it cannot open it.
    bool connected() {
        while (pid > 0 && output.find("Try \"help\"") == std::string::npos)
            if (!read_some()) return false;
        return pid > 0;
    }
    // Gives it the command and the end of its input, and waits for it to end; its exit status.
    int finish(const std::string &command) {
        if (to >= 0) {
            const std::string line = command + "\n";
            if (!command.empty() && write(to, line.data(), line.size()) < 0) output += "(lost)";
            close(to);
            to = -1;
        }
        while (read_some()) {
        }
        if (from >= 0) close(from);
        from = -1;
        int status = -1;
        if (pid > 0 && waitpid(pid, &status, 0) == pid) status = WEXITSTATUS(status);
        pid = -1;
        return status;
    }

    std::string output; // all it wrote

  private:
    bool read_some() {
        char buf[4096];
        ssize_t n = from >= 0 ? read(from, buf, sizeof buf) : -1;
        if (n <= 0) return false;
        output.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    pid_t pid = -1;
    int to = -1, from = -1;
};

TEST_F(SambaNotes, AScriptModeDuringAClientsChangeMergesAndKeepsTheClashApart) {
    // The client holds descript.ion (as smbd's kernel oplock does) while it puts its notes: the
    // import waits for it, then saves over a database changed since its load.
    const std::string binary = tamrovex_binary();
    ASSERT_FALSE(binary.empty()) << "TAMROVEX_BINARY does not name the built program";
    dir.write("share/TAMRO###.DB", Header + note_record(Alpha, "a0"));
    dir.write("share/descript.ion", "beta.doc from descript\r\nREADME readme text\r\n");
    // The client: BETA (without a note here, so the import takes one) and ALPHA; connected
    // before the import starts, as the import waits for the lease only so long.
    const std::string theirs = Header + note_record(Alpha, "a1") + note_record(Beta, "client");
    std::ofstream(dir.sub("client.db"), std::ios::binary) << theirs;
    ConnectedClient client(smbd, dir.sub("client.fifo"));
    ASSERT_TRUE(client.connected()) << client.output;
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGIO, &ignore, &old);
    int held = open("descript.ion", O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(fcntl(held, F_SETLEASE, F_WRLCK), 0);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    pid_t pid = spawn({binary, "--import-descript"}, fds[1], false);
    close(fds[1]);
    // Once the import has loaded the notes and asks for descript.ion, the kernel asks the
    // holder to let go: wait for that, however long it takes the import to get there.
    int status = -1;
    bool ended = false;
    while (fcntl(held, F_GETLEASE) == F_WRLCK && !ended) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(ended) << "the import ended without asking for descript.ion";
    EXPECT_EQ(client.finish("put \"" + dir.sub("client.db") + "\" \"TAMRO###.DB\""), 0)
        << client.output;
    fcntl(held, F_SETLEASE, F_UNLCK);
    close(held);
    sigaction(SIGIO, &old, nullptr);
    std::string err;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        err.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    if (!ended) waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    // ALPHA is the client's; BETA's import clashed with the client's note: the client's stays,
    // the import's is kept apart; README's import is merged.
    EXPECT_EQ(client_gets(), Header + note_record(Alpha, "a1") + note_record(Beta, "client") +
                                 note_record(Readme, "readme text"));
    std::vector<std::string> k = kept();
    ASSERT_EQ(k.size(), 1u) << err;
    EXPECT_EQ(file_bytes(k[0]), Header + note_record(Beta, "from descript"));
    EXPECT_NE(err.find("TAMRO###.DB of " + smbd.share + " was changed by another program"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(k[0]), std::string::npos) << err;
}

} // namespace
} // namespace tvx::test
