// What the program sends the terminal when it takes it and when it gives it back: the real tty
// code in a child on a pseudo-terminal, every byte read on the other side.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/terminal/tty_open.h"
#include "platform/terminal_fixture.h"
#include "support/headless.h"

namespace tvx::test {
namespace {

enum class WayOut { Normal, Stop, Continue, Crash };

struct PtyRun {
    std::string bytes;
    int status = -1;
};

// Runs the terminal in a child on a pty of columns x rows with TERM=term: open, one flush with
// the cursor on a yellow cell, then the way out. honour: the pty takes the size the program
// asks for, as a terminal that honours the request would.
PtyRun run_on_pty(const char *term, WayOut way, int columns = 80, int rows = 25,
                  bool honour = false) {
    PtyRun run;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return run;
    if (child == 0) {
        setenv("TERM", term, 1);
        setenv("LANG", "C.UTF-8", 1);
        terminal_reset();
        video_reset();
        if (terminal_open_tty() != 0) std::_Exit(10);
        video_memory()[2 * 80 + 5] = 0x1E00 | 'X';
        video_set_cursor_position(6, 3);
        terminal_flush();
        if (way == WayOut::Stop) std::raise(SIGTSTP); // an orphan: it does not stop
        if (way == WayOut::Continue) std::raise(SIGCONT);
        if (way == WayOut::Crash) std::raise(SIGABRT);
        terminal_restore();
        std::_Exit(0);
    }
    char buffer[4096];
    bool resized = false;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break; // the child is gone
        run.bytes.append(buffer, static_cast<std::size_t>(n));
        if (honour && !resized && run.bytes.find("\x1b[8;25;80t") != std::string::npos) {
            size.ws_col = 80;
            size.ws_row = 25;
            ioctl(master, TIOCSWINSZ, &size);
            resized = true;
        }
    }
    close(master);
    waitpid(child, &run.status, 0);
    return run;
}

std::size_t count(const std::string &in, const std::string &what) {
    std::size_t n = 0;
    for (std::size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1))
        ++n;
    return n;
}

// The start and restore sequences in the bytes, in order: "SRSR..." (S start, R restore).
std::string takes_and_gives(const std::string &bytes, const std::string &start,
                            const std::string &restore) {
    std::string order;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (!start.empty() && bytes.compare(at, start.size(), start) == 0) order += 'S';
        if (bytes.compare(at, restore.size(), restore) == 0) order += 'R';
    }
    return order;
}

TEST(TerminalModes, EveryStartSequenceHasItsCounterpartOnEveryWayOut) {
    struct Case {
        const char *term;
        std::string start, restore;
    } cases[] = {
        // xterm: its keypad mode from terminfo, and a meta key that sets the eighth bit (km):
        // ESC-prefixed Alt asked for, the terminal's own setting saved and put back.
        {"xterm", "\x1b[?1049h\x1b[?1h\x1b=\x1b[?1036s\x1b[?1036h",
         "\x1b[0m\x1b(B\x1b[?25h\x1b]112\x1b\\\x1b[?1036r\x1b[?1l\x1b>\x1b[?1049l"},
        // The Linux console: no alternate screen, no keypad mode, no meta key, no cursor colour.
        {"linux", "", "\x1b[0m\x1b(B\x1b[?25h"},
        // A terminal terminfo does not know: only what every terminal here takes.
        {"no-such-terminal", "\x1b[?1049h", "\x1b[0m\x1b(B\x1b[?25h\x1b]112\x1b\\\x1b[?1049l"},
    };
    for (const Case &c : cases) {
        for (WayOut way : {WayOut::Normal, WayOut::Stop, WayOut::Continue, WayOut::Crash}) {
            PtyRun run = run_on_pty(c.term, way);
            SCOPED_TRACE(std::string(c.term) + " way " + std::to_string(static_cast<int>(way)));
            if (way == WayOut::Crash) {
                EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGABRT);
            } else {
                EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
            }
            EXPECT_EQ(run.bytes.substr(0, c.start.size()), c.start);
            ASSERT_GE(run.bytes.size(), c.restore.size());
            EXPECT_EQ(run.bytes.substr(run.bytes.size() - c.restore.size()), c.restore);
            // Each take has its give-back before the next take (the terminal's own settings
            // are saved only while they are in force). A stop that the kernel drops (an
            // orphaned process group, as here) and a CONT give back and take again at once.
            bool twice = way == WayOut::Stop || way == WayOut::Continue;
            std::string order = c.start.empty() ? "R" : "SR";
            EXPECT_EQ(takes_and_gives(run.bytes, c.start, c.restore),
                      twice ? order + order : order);
            EXPECT_EQ(count(run.bytes, "\x1b[8;25;80t"), 0u);
        }
    }
}

TEST(TerminalModes, CursorTakesTheColourOfTheTextUnderIt) {
    PtyRun run = run_on_pty("xterm", WayOut::Normal);
    // Yellow text (PC colour 14) under the cursor: the cursor is yellow until the exit.
    std::size_t set = run.bytes.find("\x1b]12;rgb:ff/ff/55\x1b\\");
    ASSERT_NE(set, std::string::npos) << run.bytes;
    EXPECT_LT(set, run.bytes.find("\x1b]112\x1b\\"));
    EXPECT_EQ(count(run_on_pty("linux", WayOut::Normal).bytes, "\x1b]12;"), 0u);
}

TEST(TerminalModes, ASmallWindowIsAskedOnceForEightyByTwentyFive) {
    const char *notice = "needs a window";
    // Honoured: the screen is drawn, no notice.
    PtyRun honoured = run_on_pty("xterm", WayOut::Normal, 80, 24, true);
    EXPECT_EQ(count(honoured.bytes, "\x1b[8;25;80t"), 1u);
    EXPECT_EQ(honoured.bytes.find(notice), std::string::npos);
    EXPECT_NE(honoured.bytes.find("X"), std::string::npos);
    // Not honoured: the notice, as before, after the one request.
    PtyRun refused = run_on_pty("xterm", WayOut::Normal, 80, 24);
    EXPECT_EQ(count(refused.bytes, "\x1b[8;25;80t"), 1u);
    ASSERT_NE(refused.bytes.find(notice), std::string::npos);
    EXPECT_LT(refused.bytes.find("\x1b[8;25;80t"), refused.bytes.find(notice));
}

// Later on the window is not asked again: a resize to a smaller one gets the notice at once.
struct LaterResize : TerminalFixture {};

TEST_F(LaterResize, AskedOnlyAtTheStart) {
    term.rows = 24;
    flush();
    EXPECT_TRUE(terminal_notice_shown());
    EXPECT_EQ(term.output.find("\x1b[8;25;80t"), std::string::npos);
}

} // namespace
} // namespace tvx::test
