// Print Notes to Lpt1 from the real binary in tmux through a real CUPS: a private cupsd (its own
// configuration, spool, logs and socket in a temporary directory), a raw queue whose device is
// a socket:// listener inside the test, and the bytes that listener receives.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/real_component.h"
#include "support/real_program.h"
#include "support/test_support.h"
#include "support/tmux.h"

extern char **environ;

namespace tvx::test {
namespace {

const char *const Queue = "tamrovex";

bool on_path(const std::string &program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a program (no shell) with its output thrown away; its exit status, or -1.
int run(std::vector<std::string> args) {
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void write_file(const std::string &path, const std::string &text) {
    std::ofstream(path) << text;
    chmod(path.c_str(), 0644);
}

void remove_tree(const std::string &path) {
    run({"rm", "-rf", path});
}

// cupsd in the foreground with every directory its own. It refuses to run jobs as root, so it
// runs them as lp, which owns the spool, cache, state and log directories.
struct PrivateCups {
    std::string base, socket;
    pid_t pid = -1;

    // "" when it runs, else why not.
    std::string start() {
        char tmpl[] = "/tmp/tamrovex-cups-XXXXXX";
        if (!mkdtemp(tmpl)) return "no temporary directory";
        base = tmpl;
        chmod(base.c_str(), 0755); // lp must reach its directories
        socket = base + "/cups.sock";
        for (const char *d : {"conf", "spool", "spool/tmp", "cache", "state", "log"})
            mkdir((base + "/" + d).c_str(), 0755);
        if (run({"chown", "-R", "lp:lp", base + "/spool", base + "/cache", base + "/state",
                 base + "/log"}) != 0)
            return "cannot give lp its directories";
        write_file(base + "/conf/cups-files.conf",
                   "User lp\nGroup lp\nSystemGroup root\nFileDevice No\n"
                   "ServerRoot " +
                       base + "/conf\n" + "RequestRoot " + base + "/spool\n" + "TempDir " + base +
                       "/spool/tmp\n" + "CacheDir " + base + "/cache\n" + "StateDir " + base +
                       "/state\n" + "AccessLog " + base + "/log/access_log\n" + "ErrorLog " + base +
                       "/log/error_log\n" + "PageLog " + base + "/log/page_log\n");
        write_file(base + "/conf/cupsd.conf", "Listen " + socket +
                                                  "\nLogLevel warn\nBrowsing Off\n"
                                                  "ErrorPolicy abort-job\n"
                                                  "<Location />\n  Order allow,deny\n  Allow all\n"
                                                  "</Location>\n<Policy default>\n  <Limit All>\n"
                                                  "    Order deny,allow\n  </Limit>\n</Policy>\n");
        std::string conf = base + "/conf/cupsd.conf", files = base + "/conf/cups-files.conf";
        std::vector<std::string> args = {"cupsd", "-f", "-c", conf, "-s", files};
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string log = base + "/log/cupsd.out";
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        int rc = posix_spawnp(&pid, "cupsd", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid = -1;
            return "cupsd cannot be started";
        }
        setenv("CUPS_SERVER", socket.c_str(), 1);
        for (int waited = 0; waited < 15000; waited += 100) {
            if (run({"lpstat", "-r"}) == 0) return "";
            usleep(100000);
        }
        return "cupsd did not answer";
    }

    ~PrivateCups() {
        unsetenv("CUPS_SERVER");
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            bool ended = false;
            for (int waited = 0; waited < 10000 && !ended; waited += 50) {
                ended = waitpid(pid, &status, WNOHANG) == pid;
                if (!ended) usleep(50000);
            }
            if (!ended) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
        if (!base.empty()) remove_tree(base);
    }
};

// The queue's device: takes connections on the loopback, one a job, and keeps what each sends
// (received: the first).
struct Listener {
    int fd = -1;
    int port = 0;
    int expected = 1; // connections to take
    std::string received;
    std::thread thread;
    std::mutex taken_lock;
    std::vector<std::string> taken;

    std::size_t jobs() {
        std::lock_guard<std::mutex> hold(taken_lock);
        return taken.size();
    }
    std::string job(std::size_t i) {
        std::lock_guard<std::mutex> hold(taken_lock);
        return i < taken.size() ? taken[i] : "";
    }

    bool start() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&a), n) != 0 || listen(fd, 1) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n) != 0)
            return false;
        port = ntohs(a.sin_port);
        thread = std::thread([this] {
            for (int i = 0; i < expected && take_one(); ++i) {
            }
        });
        return true;
    }
    bool take_one() {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 60000) != 1) return false;
        int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return false;
        std::string bytes;
        char buf[65536];
        for (;;) {
            pollfd q{c, POLLIN, 0};
            if (poll(&q, 1, 30000) != 1) break;
            ssize_t r = read(c, buf, sizeof buf);
            if (r <= 0) break;
            bytes.append(buf, static_cast<std::size_t>(r));
        }
        close(c);
        std::lock_guard<std::mutex> hold(taken_lock);
        if (taken.empty()) received = bytes;
        taken.push_back(std::move(bytes));
        return true;
    }
    // Waits for the connection to end (or the listener to give up).
    void finish() {
        if (thread.joinable()) thread.join();
    }
    ~Listener() {
        if (fd >= 0) shutdown(fd, SHUT_RDWR);
        finish();
        if (fd >= 0) close(fd);
    }
};

struct RealCups : ::testing::Test {
    PrivateCups cups;
    TempDir dir;
    std::string path; // the listed directory as the program sees it

    void SetUp() override {
        REQUIRE_REAL("tmux", tmux_missing());
        REQUIRE_ROOT("cupsd runs its jobs as lp");
        std::string missing;
        for (const char *p : {"cupsd", "lpadmin", "lpstat", "lp"})
            if (missing.empty() && !on_path(p)) missing = std::string(p) + " is not installed";
        REQUIRE_REAL("cups", missing);
        std::string why = cups.start();
        ASSERT_EQ(why, "") << why;
        dir.mkdir("work");
        dir.write("work/alpha.txt", "a");
        dir.write("work/beta.doc", "bb");
        dir.write("work/README", "r");
        char *real = realpath(dir.sub("work").c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        path = real;
        std::free(real);
    }
    // The program in the listed directory, printing to the destination.
    std::string command(const std::string &destination) const {
        return "cd " + shell_quote(path) + " && CUPS_SERVER=" + shell_quote(cups.socket) +
               " LPDEST=" + destination + " PRINTER=" + destination + " " +
               shell_quote(tamrovex_binary()) + "; echo EXIT=$?; sleep 60";
    }
    // The raw queue to the device. A scheduler that has only just started may refuse its first
    // lpadmin: ask again.
    static int add_queue(const Listener &device) {
        int added = -1;
        for (int attempt = 0; attempt < 20 && added != 0; ++attempt) {
            if (attempt) usleep(250000);
            added = run({"lpadmin", "-p", Queue, "-E", "-v",
                         "socket://127.0.0.1:" + std::to_string(device.port)});
        }
        return added;
    }
    static void quit(Tmux &t) {
        t.send({"Escape", "q", "Enter"});
        ASSERT_TRUE(t.wait_for("Exit  TAMROVEX ?")) << t.screen_text();
        t.send({"y"});
        ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen_text();
    }
};

TEST_F(RealCups, PrintNotesToLpt1ReachesTheQueueDeviceByteForByte) {
    Listener device;
    ASSERT_TRUE(device.start());
    ASSERT_EQ(add_queue(device), 0);
    {
        Tmux t(command(Queue));
        ASSERT_TRUE(t.wait_for("Esc-Menu", 15000)) << t.screen_text();
        // A note, then Print Notes, Print Notes to Lpt1.
        t.send({"Hi", "Escape", "p", "Down", "Enter"});
        device.finish();
        EXPECT_EQ(t.screen_text().find("Critical Error"), std::string::npos) << t.screen_text();
        quit(t);
    }
    const std::string header = "\n\r\f  Page   1                     T A M R O V E X   \n\n\r  " +
                               path + "\n\r\n\r  Sorted on :   Full Name \n\r\n\r";
    const std::string entries = "\n\r  ALPHA   .TXT :  Hi              "
                                "\n\r  BETA    .DOC :                  "
                                "\n\r  README       :                  ";
    EXPECT_EQ(device.received, header + entries + "\f");
}

// A job the queue refused (it accepts none for now) keeps the state of a print that stopped
// after its On codes: the box, and then Printer Set / Reset sends the Off codes and a selected
// note goes on under the one printed before it, without a page header.
TEST_F(RealCups, ARefusedJobKeepsThePageAndTheSetupState) {
    Listener device;
    device.expected = 3;
    ASSERT_TRUE(device.start());
    ASSERT_EQ(add_queue(device), 0);
    Tmux t(command(Queue));
    ASSERT_TRUE(t.wait_for("Esc-Menu", 15000)) << t.screen_text();
    // Options, Change Setup String: the On code 27, the Off code 18.
    std::vector<std::string> setup = {"Escape", "o", "Down", "Enter", "2", "7", "Enter"};
    for (int field = 1; field < 9; ++field)
        setup.push_back("Enter");
    for (const char *k : {"1", "8", "Enter", "Escape"})
        setup.push_back(k);
    t.send(setup);
    // Print Notes, Print Selected Note: the first job reaches the device.
    t.send({"p", "Down", "Down", "Enter"});
    ASSERT_TRUE(wait_until([&] { return device.jobs() == 1; })) << t.screen_text();
    // Print Notes to Lpt1 while the queue takes no job: refused, one box.
    ASSERT_EQ(run({"cupsreject", Queue}), 0);
    t.send({"Up", "Enter"});
    ASSERT_TRUE(t.wait_for("0002 - Drive / Printer Not Ready !")) << t.screen_text();
    t.send({"z"});
    ASSERT_TRUE(t.wait_gone("Critical Error")) << t.screen_text();
    ASSERT_EQ(run({"cupsaccept", Queue}), 0);
    // Printer Set / Reset, then Print Selected Note.
    t.send({"Down", "Down", "Enter"});
    ASSERT_TRUE(wait_until([&] { return device.jobs() == 2; })) << t.screen_text();
    t.send({"Up", "Enter"});
    ASSERT_TRUE(wait_until([&] { return device.jobs() == 3; })) << t.screen_text();
    device.finish();
    EXPECT_EQ(t.screen_text().find("Critical Error"), std::string::npos) << t.screen_text();
    quit(t);
    const std::string header = "\n\r\f  Page   1                     T A M R O V E X   \n\n\r  " +
                               path + "\n\r\n\r  Sorted on :   Full Name \n\r\n\r";
    const std::string alpha = "\n\r  ALPHA   .TXT :                  ";
    EXPECT_EQ(device.job(0), "\x1b" + header + alpha + "\x12");
    EXPECT_EQ(device.job(1), "\x12");
    EXPECT_EQ(device.job(2), "\x1b" + alpha + "\x12");
}

TEST_F(RealCups, AQueueThatIsNotThereIsNotReadyOnce) {
    Tmux t(command("no-such-queue"));
    ASSERT_TRUE(t.wait_for("Esc-Menu", 15000)) << t.screen_text();
    t.send({"Escape", "p", "Down", "Enter"});
    ASSERT_TRUE(t.wait_for("0002 - Drive / Printer Not Ready !")) << t.screen_text();
    t.send({"z"});
    // One box for the job: the key closes it and the pull-down is back.
    ASSERT_TRUE(t.wait_gone("Critical Error")) << t.screen_text();
    usleep(500000);
    EXPECT_EQ(t.screen_text().find("Critical Error"), std::string::npos) << t.screen_text();
    quit(t);
}

} // namespace
} // namespace tvx::test
