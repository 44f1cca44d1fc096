// The real terminal: this test binary runs itself inside tmux (run_child) and is driven from
// outside with keys, signals and window sizes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/cp437.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/tty_open.h"
#include "platform/terminal/video.h"
#include "support/real_component.h"
#include "support/tmux.h"

namespace tvx::test {
namespace {

void draw(int column, int row, const std::string &text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i)
        video_memory()[row * 80 + column + static_cast<int>(i)] =
            static_cast<std::uint16_t>(attr << 8 | static_cast<unsigned char>(text[i]));
}

// The program side: draws a line, then logs every key word until q, a termination or a crash.
// In the wait mode it first waits 3 s as the logo box does, and logs how long that took.
int run_child(const char *log_path) {
    const char *mode = std::getenv("TVX_TTY_MODE");
    bool crash = mode && std::string(mode) == "crash";
    bool wait = mode && std::string(mode) == "wait";
    bool limit = mode && std::string(mode) == "limit";
    if (mode && std::string(mode) == "job") {
        // As a job-control shell runs a job: a process group of its own in the foreground,
        // its parent waiting in another, so that a stop really stops it.
        pid_t job = fork();
        if (job < 0) return 100;
        if (job > 0) {
            int status = 0;
            while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
            }
            std::signal(SIGTTOU, SIG_IGN);
            tcsetpgrp(STDIN_FILENO, getpgrp());
            std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        setpgid(0, 0);
        std::signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(STDIN_FILENO, getpgrp());
        std::signal(SIGTTOU, SIG_DFL);
    }
    std::FILE *log = std::fopen(log_path, "w");
    if (!log) return 101;
    std::setvbuf(log, nullptr, _IONBF, 0);
    std::fprintf(log, "PID %d\n", static_cast<int>(getpid()));
    if (terminal_open_tty() != 0) return 102;
    video_reset();
    draw(0, 0, "TTY READY \xc9\xcd\xbb", 0x1E);
    if (wait) {
        terminal_flush();
        std::uint64_t start = clock_now_ms();
        keyboard_sleep_ms(3000);
        std::fprintf(log, "WAITED %d\n", static_cast<int>(clock_now_ms() - start));
    }
    for (;;) {
        std::uint16_t word = keyboard_read_word();
        std::fprintf(log, "%04X\n", word);
        char shown[16];
        std::snprintf(shown, sizeof shown, "KEY %04X", word);
        draw(0, 1, shown, 0x07);
        if (terminal_termination_requested()) {
            std::fprintf(log, "TERM\n");
            break;
        }
        if (word == 0x1071) break;
        if (crash) std::raise(SIGSEGV);
        if (limit && word == 0x1117) {
            // A file past the size limit: the write fails, the program goes on.
            rlimit small{4, RLIM_INFINITY};
            if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 103;
            std::FILE *big = std::fopen((std::string(log_path) + ".big").c_str(), "w");
            if (!big) return 104;
            std::setvbuf(big, nullptr, _IONBF, 0);
            std::size_t first = std::fwrite("12345678", 1, 8, big);
            std::size_t second = std::fwrite("9", 1, 1, big);
            bool efbig = errno == EFBIG;
            std::fclose(big);
            rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &unlimited);
            std::fprintf(log, "WROTE %zu %zu %s\n", first, second, efbig ? "EFBIG" : "?");
        }
    }
    terminal_flush();
    terminal_restore();
    std::fclose(log);
    return 0;
}

// When the TtySession tests start this binary inside tmux, it is the program side: the child
// runs before any test (as the tests' environment) and its status is the binary's.
struct ChildHalf : ::testing::Environment {
    void SetUp() override { std::exit(run_child(std::getenv("TVX_TTY_CHILD"))); }
};
[[maybe_unused]] ::testing::Environment *const Child =
    std::getenv("TVX_TTY_CHILD") ? ::testing::AddGlobalTestEnvironment(new ChildHalf) : nullptr;

std::string read_file(const std::string &path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct TtySession : ::testing::Test {
    std::string dir;
    std::unique_ptr<Tmux> tmux;

    void SetUp() override {
        REQUIRE_REAL("tmux", Tmux::available() ? "" : "tmux is not installed");
        const char *base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tvx-tty-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        tmux.reset();
        if (dir.empty()) return;
        for (const char *f : {"/log", "/before", "/after", "/log.big"})
            unlink((dir + f).c_str());
        rmdir(dir.c_str());
    }
    // Starts the child; stty -g before and after show whether the terminal came back.
    void start(const std::string &mode = "") {
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(n, 0);
        self[n] = 0;
        for (const char *f : {"/log", "/before", "/after"})
            unlink((dir + f).c_str());
        std::string d = shell_quote(dir);
        tmux = std::make_unique<Tmux>("cd " + d + " && stty -g > before; TVX_TTY_CHILD=" + d +
                                      "/log TVX_TTY_MODE=" + mode + " " + shell_quote(self) +
                                      "; echo STATUS $?;" + " stty -g > after; sleep 60");
        ASSERT_TRUE(tmux->wait_for("TTY READY \u2554\u2550\u2557"));
    }
    void resize(int columns) {
        std::system(("tmux -L " + tmux->socket + " resize-window -x " + std::to_string(columns) +
                     " -y 25 >/dev/null 2>&1")
                        .c_str());
    }
    std::string log() { return read_file(dir + "/log"); }
    int child_pid() { return std::atoi(log().substr(4).c_str()); }
    void expect_restored(const std::string &status) {
        ASSERT_TRUE(tmux->wait_for("STATUS " + status)) << tmux->screen_text();
        for (int i = 0; i < 50 && read_file(dir + "/after").empty(); ++i)
            usleep(50000);
        EXPECT_EQ(read_file(dir + "/before"), read_file(dir + "/after"));
        EXPECT_EQ(tmux->screen_text().find("TTY READY"), std::string::npos); // normal screen back
    }
};

TEST_F(TtySession, RawKeysAndRestoreAtExit) {
    start();
    // Ctrl-C, Ctrl-S and Enter come through as keys: no signals, no flow control, no CR to LF.
    tmux->send({"C-c", "C-s", "Enter", "C-Home", "Escape", "M-c", "\u00e9", "F2", "q"});
    expect_restored("0");
    EXPECT_EQ(log().substr(log().find('\n') + 1),
              "2E03\n1F13\n1C0D\n7700\n011B\n2E00\n0082\n3C00\n1071\n");
}

TEST_F(TtySession, TerminationSignalsEndTheReadAndRestore) {
    for (int sig : {SIGTERM, SIGHUP}) {
        start();
        ASSERT_EQ(kill(child_pid(), sig), 0);
        expect_restored("0");
        EXPECT_NE(log().find("011B\nTERM\n"), std::string::npos) << sig;
    }
}

// How long the child's wait lasted.
int waited_ms(const std::string &log) {
    std::size_t at = log.find("WAITED ");
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + 7);
}

TEST_F(TtySession, EveryTerminatingSignalEndsAWaitAtOnceAndRestores) {
    struct Case {
        int sig;
        bool queued; // sigqueue instead of kill
    };
    const Case cases[] = {
        {SIGINT, false},      {SIGQUIT, false},  {SIGUSR1, false},   {SIGUSR2, false},
        {SIGALRM, false},     {SIGXCPU, false},  {SIGXFSZ, false},   {SIGXFSZ, true},
        {SIGVTALRM, false},   {SIGPROF, false},  {SIGPOLL, false},   {SIGPWR, false},
        {SIGSYS, false},      {SIGTRAP, false},  {SIGSTKFLT, false}, {SIGRTMIN, false},
        {SIGRTMIN + 5, true}, {SIGRTMAX, false},
    };
    for (const Case &c : cases) {
        start("wait");
        ASSERT_EQ(c.queued ? sigqueue(child_pid(), c.sig, sigval{}) : kill(child_pid(), c.sig), 0);
        expect_restored("0");
        EXPECT_NE(log().find("011B\nTERM\n"), std::string::npos) << c.sig;
        int waited = waited_ms(log());
        EXPECT_GE(waited, 0) << c.sig;
        EXPECT_LT(waited, 1500) << c.sig;
    }
}

TEST_F(TtySession, AWritePastTheFileSizeLimitFailsAndThePartGoesOn) {
    start("limit");
    tmux->send({"C-w"});
    for (int i = 0; i < 50 && log().find("WROTE") == std::string::npos; ++i)
        usleep(50000);
    EXPECT_NE(log().find("WROTE 4 0 EFBIG\n"), std::string::npos) << log();
    tmux->send({"q"});
    expect_restored("0");
}

// The process state letter of /proc/PID/stat: R, S, T (stopped) ...
char process_state(int pid) {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    std::size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() ? '?' : stat[paren + 2];
}

TEST_F(TtySession, StopGivesTheTerminalBackAndContinueTakesItAgain) {
    // SIGSTOP cannot be seen: the terminal stays as it is; CONT takes the modes again anyway.
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU, SIGSTOP}) {
        start("job");
        std::string tty = tmux->pane("#{pane_tty}"), before = read_file(dir + "/before");
        auto modes = [&] {
            FILE *p = popen(("stty -g -F " + shell_quote(tty)).c_str(), "r");
            char line[512] = {};
            if (p && !std::fgets(line, sizeof line, p)) line[0] = 0;
            if (p) pclose(p);
            return std::string(line);
        };
        ASSERT_EQ(kill(child_pid(), sig), 0);
        for (int i = 0; i < 100 && process_state(child_pid()) != 'T'; ++i)
            usleep(20000);
        EXPECT_EQ(process_state(child_pid()), 'T') << sig;
        if (sig != SIGSTOP) {
            // The shell's terminal: normal screen, its own modes, the cursor shown.
            EXPECT_EQ(tmux->pane("#{alternate_on} #{cursor_flag}"), "0 1") << sig;
            EXPECT_EQ(modes(), before) << sig;
        } else {
            // Meanwhile the modes change, as a shell's own would set them.
            std::system(("stty sane -F " + shell_quote(tty)).c_str());
        }

        ASSERT_EQ(kill(child_pid(), SIGCONT), 0);
        // Everything drawn again on the alternate screen, in raw mode.
        ASSERT_TRUE(tmux->wait_for("TTY READY")) << sig << tmux->screen_text();
        EXPECT_EQ(tmux->pane("#{alternate_on}"), "1") << sig;
        EXPECT_NE(modes(), before) << sig;
        tmux->send({"Enter", "C-z", "q"});
        expect_restored("0");
        EXPECT_NE(log().find("\n1C0D\n2C1A\n1071\n"), std::string::npos) << sig << log();
    }
}

TEST_F(TtySession, BrokenPipeIsNoSignalToDieOf) {
    start();
    ASSERT_EQ(kill(child_pid(), SIGPIPE), 0);
    tmux->send({"q"});
    expect_restored("0");
}

TEST_F(TtySession, KeysTypedDuringAWaitKeepTheirTiming) {
    start("wait");
    // Esc, and 700 ms later a letter: two keys, not Alt with the letter.
    tmux->send({"Escape"}, 700);
    tmux->send({"x", "q"});
    expect_restored("0");
    EXPECT_GE(waited_ms(log()), 2900); // keys do not cut the wait short
    EXPECT_NE(log().find("\n011B\n2D78\n1071\n"), std::string::npos) << log();
}

TEST_F(TtySession, CrashRestoresTheTerminal) {
    start("crash");
    tmux->send({"x"});
    expect_restored(std::to_string(128 + SIGSEGV));
}

TEST_F(TtySession, SmallWindowNoticeAndResize) {
    start();
    resize(60);
    ASSERT_TRUE(tmux->wait_for("TAMROVEX Plus needs a window of at least 80 x 24 - please"))
        << tmux->screen_text();
    EXPECT_EQ(tmux->screen_text().find("TTY READY"), std::string::npos);
    tmux->send({"a"}); // typed blind: not taken
    resize(80);
    ASSERT_TRUE(tmux->wait_for("TTY READY"));
    EXPECT_EQ(tmux->screen_text().find("needs a window"), std::string::npos);
    tmux->send({"b"});
    ASSERT_TRUE(tmux->wait_for("KEY 3062"));
    EXPECT_EQ(log().find("1E61"), std::string::npos);
    tmux->send({"q"});
    expect_restored("0");
}

} // namespace
} // namespace tvx::test
