// A DOS or Windows user of a Samba share changes the notes file while the program has the same
// directory open: against a real smbd of the test's own, every save merges what the client
// wrote, and nothing the client wrote is lost without a word.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/session_fixture.h"
#include "support/real_component.h"
#include "support/tmux.h"

extern char **environ;

namespace tvx::test {
namespace {

using namespace keys;
using Clock = std::chrono::steady_clock;

std::string record(const std::string &field, const std::string &note) {
    return field + std::string(1, '\0') + note + std::string(16 - note.size(), ' ');
}

const std::string Header = "\x10\x01";
const std::string Alpha = "ALPHA   .TXT", Beta = "BETA    .DOC",
                  Readme = std::string("README") + std::string(6, '\0');
const std::string DbRow = record(std::string("TAMRO###.DB") + '\0', "");
const std::string Loaded = Header + record(Alpha, "a0") + record(Beta, "b0");

std::string find_program(const std::string &name) {
    const char *env = std::getenv("PATH");
    std::string path = std::string(env ? env : "") + ":/usr/sbin:/sbin:/usr/bin:/bin";
    for (std::size_t start = 0; start < path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string candidate = path.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// argv without a shell, standard input from /dev/null, both outputs to out_fd.
pid_t spawn(const std::vector<std::string> &argv, int out_fd, bool new_group) {
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (new_group) {
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

struct RunResult {
    int status = -1;
    std::string output;
};

RunResult run(const std::vector<std::string> &argv) {
    RunResult r;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return r;
    pid_t pid = spawn(argv, fds[1], false);
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        r.output.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int free_port() {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool accepts(int port) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(port);
    bool ok = connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

std::string slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The three files and a notes database in a share of a private smbd (its own port, every
// folder of its own in the test's temporary directory), listed by the program from the share.
struct SambaNotes : ::testing::Test {
    TempDir dir;
    std::string share, conf, smbclient;
    int port = 0;
    pid_t smbd = -1;
    ScopedEnv xdg{"XDG_STATE_HOME", dir.sub("state").c_str()};

    void SetUp() override {
        std::string smbd_path = find_program("smbd");
        smbclient = find_program("smbclient");
        REQUIRE_REAL("samba", smbd_path.empty()   ? "smbd is not installed"
                              : smbclient.empty() ? "smbclient is not installed"
                                                  : "");
        prctl(PR_SET_CHILD_SUBREAPER, 1); // smbd's helpers outlive it by a moment
        for (const char *d : {"private", "lock", "state", "cache", "pid", "ncalrpc", "log"})
            ::mkdir(dir.sub(d).c_str(), 0700);
        share = dir.sub("share");
        ::mkdir(share.c_str(), 0755);
        conf = dir.sub("smb.conf");
        for (int attempt = 0; attempt < 3 && smbd < 0; ++attempt)
            start(smbd_path);
        ASSERT_GT(smbd, 0) << "smbd did not start:\n" << dir.read("smbd.out");
        write_three_files(dir, "share");
        ASSERT_EQ(chdir(share.c_str()), 0);
    }

    void TearDown() override {
        if (chdir(dir.path.c_str()) != 0) ADD_FAILURE() << "cannot leave the share";
        stop();
    }

    void start(const std::string &smbd_path) {
        port = free_port();
        const passwd *pw = getpwuid(geteuid());
        const std::string d = dir.path;
        std::ofstream(conf) << "[global]\n"
                            << "  private dir = " << d << "/private\n"
                            << "  lock directory = " << d << "/lock\n"
                            << "  state directory = " << d << "/state\n"
                            << "  cache directory = " << d << "/cache\n"
                            << "  pid directory = " << d << "/pid\n"
                            << "  ncalrpc dir = " << d << "/ncalrpc\n"
                            << "  log file = " << d << "/log/log.%m\n"
                            << "  interfaces = lo\n  bind interfaces only = yes\n"
                            << "  smb ports = " << port << "\n"
                            << "  disable netbios = yes\n  server role = standalone server\n"
                            << "  server min protocol = NT1\n  client min protocol = NT1\n"
                            << "  map to guest = Bad User\n"
                            << "  guest account = " << (pw ? pw->pw_name : "nobody") << "\n"
                            << "  load printers = no\n  printcap name = /dev/null\n"
                            << "  disable spoolss = yes\n  kernel oplocks = yes\n"
                            << "[share]\n  path = " << share << "\n"
                            << "  guest ok = yes\n  read only = no\n";
        int out = open(dir.sub("smbd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        pid_t pid = spawn({smbd_path, "--foreground", "--no-process-group", "--debug-stdout",
                           "--debuglevel=1", "-s", conf},
                          out, true);
        close(out);
        if (pid < 0) return;
        for (auto deadline = Clock::now() + std::chrono::seconds(20); Clock::now() < deadline;) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                reap_group(pid);
                return;
            }
            if (accepts(port)) {
                smbd = pid;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        smbd = pid;
        stop();
    }

    static void reap_group(pid_t group) {
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (kill(-group, 0) == 0) {
            while (waitpid(-group, nullptr, WNOHANG) > 0) {
            }
            if (Clock::now() > deadline) kill(-group, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        while (waitpid(-group, nullptr, WNOHANG) > 0) {
        }
    }

    void stop() {
        if (smbd <= 0) return;
        kill(smbd, SIGTERM);
        int status;
        for (auto deadline = Clock::now() + std::chrono::seconds(10);
             waitpid(smbd, &status, WNOHANG) == 0;) {
            if (Clock::now() > deadline) {
                kill(smbd, SIGKILL);
                waitpid(smbd, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        reap_group(smbd);
        smbd = -1;
    }

    void client(const std::string &command) {
        RunResult r = run({smbclient, "//127.0.0.1/share", "-s", conf, "-p", std::to_string(port),
                           "-N", "-m", "NT1", "-t", "10", "-c", command});
        ASSERT_EQ(r.status, 0) << command << ":\n" << r.output;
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
        RunResult r =
            run({smbclient, "//127.0.0.1/share", "-s", conf, "-p", std::to_string(port), "-N", "-m",
                 "NT1", "-t", "10", "-c", "get \"TAMRO###.DB\" \"" + local + "\""});
        return r.status == 0 ? slurp(local) : "";
    }
    std::vector<std::string> kept() { return files_in(dir.sub("state/tamrovex")); }
    void start_over() {
        dir.write("share/TAMRO###.DB", Loaded);
        for (const std::string &f : kept())
            unlink(f.c_str());
    }
};

TEST_F(SambaNotes, WhatAClientPutWhileNotesAreTypedIsMergedAtEverySave) {
    // Typed here: ALPHA ("a0" -> "x0"). The client: BETA changed, README added.
    const std::string theirs =
        Header + record(Alpha, "a0") + record(Beta, "b1") + record(Readme, "r1");
    const std::string merged =
        Header + record(Alpha, "x0") + record(Beta, "b1") + record(Readme, "r1");
    struct Save {
        const char *what;
        std::vector<std::string> keys;
        std::size_t done; // the key read once the save is over (0: at the end)
        std::string file;
    };
    const Save saves[] = {{"F2", {"x", F2, Home}, 2, merged + DbRow},
                          {"Quit", ThreeFileSession::with_quit({"x"}), 0, merged},
                          {"F3", {"x", F3, Esc, Home}, 3, merged},
                          {"hang-up", {"x", Home}, 0, merged}};
    for (bool in_place : {false, true}) {
        for (const Save &s : saves) {
            SCOPED_TRACE(std::string(s.what) + (in_place ? ", written in place" : ", replaced"));
            start_over();
            ino_t before = 0, after_put = 0;
            std::string file;
            SessionResult r = run_session(s.keys, [&](std::size_t key, const ScreenSnapshot &) {
                struct stat st {};
                if (key == 1) {
                    stat("TAMRO###.DB", &st);
                    before = st.st_ino;
                    client_puts(theirs, in_place);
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
    const std::string theirs = Header + record(Beta, "") + record(Alpha, "a1");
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
    const std::string theirs = Header + record(Alpha, "t0") + record(Beta, "b1");
    struct Case {
        const char *what;
        bool deleted;
        const char *answer;
        std::string file; // as the client reads it after the answer ("": no file)
    };
    const Case cases[] = {
        {"clash, Y", false, "y",
         Header + record(Alpha, "x0") + record(Beta, "b1") + record(Readme, "") + DbRow},
        {"clash, N", false, "n", theirs},
        {"deleted, Y", true, "y",
         Header + record(Alpha, "x0") + record(Beta, "") + record(Readme, "") + DbRow},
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
        EXPECT_TRUE(shown(r, 20, 11, "1016 - Notes File Changed on Disk :"));
        EXPECT_EQ(file, c.file);
        if (no) {
            // This side's notes whole, and at the hang-up the clash again, asked of nobody.
            EXPECT_EQ(r.status, 3);
            std::vector<std::string> contents;
            for (const std::string &f : kept())
                contents.push_back(slurp(f));
            std::sort(contents.begin(), contents.end());
            EXPECT_EQ(contents, (std::vector<std::string>{Header + record(Alpha, "x0"),
                                                          Header + record(Alpha, "x0") +
                                                              record(Beta, "b0")}));
            EXPECT_EQ(client_gets(), c.file);
        } else {
            EXPECT_EQ(r.status, 0);
            EXPECT_TRUE(kept().empty());
        }
    }
}

TEST_F(SambaNotes, AScriptModeDuringAClientsChangeMergesAndKeepsTheClashApart) {
    // The client holds descript.ion (as smbd's kernel oplock does) while it puts its notes: the
    // import waits for it, then saves over a database changed since its load.
    const std::string binary = tamrovex_binary();
    ASSERT_FALSE(binary.empty()) << "TAMROVEX_BINARY does not name the built program";
    dir.write("share/TAMRO###.DB", Header + record(Alpha, "a0"));
    dir.write("share/descript.ion", "beta.doc from descript\r\nREADME readme text\r\n");
    // The client: BETA (without a note here, so the import takes one) and ALPHA.
    const std::string theirs = Header + record(Alpha, "a1") + record(Beta, "client");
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
    // holder to let go.
    for (auto deadline = Clock::now() + std::chrono::seconds(10);
         fcntl(held, F_GETLEASE) == F_WRLCK && Clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    client_puts(theirs, true);
    fcntl(held, F_SETLEASE, F_UNLCK);
    close(held);
    sigaction(SIGIO, &old, nullptr);
    std::string err;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        err.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    // ALPHA is the client's; BETA's import clashed with the client's note: the client's stays,
    // the import's is kept apart; README's import is merged.
    EXPECT_EQ(client_gets(), Header + record(Alpha, "a1") + record(Beta, "client") +
                                 record(Readme, "readme text"));
    std::vector<std::string> k = kept();
    ASSERT_EQ(k.size(), 1u) << err;
    EXPECT_EQ(slurp(k[0]), Header + record(Beta, "from descript"));
    EXPECT_NE(err.find("TAMRO###.DB of " + share + " was changed by another program"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(k[0]), std::string::npos) << err;
}

} // namespace
} // namespace tvx::test
