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

// What the terminal on the other side of the pty does with the program's requests.
struct Peer {
    bool resize = false;       // takes the size asked for into the pty
    bool pixels = false;       // ... and the window's pixels change with it
    std::string size_answer;   // sent in answer to CSI 18 t
    std::string colour_answer; // sent in answer to OSC 12 ; ?
    bool key = false; // the child reads a key before it draws; sent (after the answer) at once
};

// Runs the terminal in a child on a pty of columns x rows with TERM=term: open, one flush with
// the cursor on a yellow cell, then the way out. The peer answers as a terminal would.
PtyRun run_on_pty(const char *term, WayOut way, int columns = 80, int rows = 25,
                  const Peer &peer = {}) {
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
        if (peer.key) keyboard_read_word();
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
    bool resized = false, size_told = false, keyed = false;
    auto send = [master](const std::string &bytes) {
        if (!bytes.empty() && write(master, bytes.data(), bytes.size()) < 0) return;
    };
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break; // the child is gone
        run.bytes.append(buffer, static_cast<std::size_t>(n));
        if (peer.key && !keyed) { // the child's modes are set before its first byte
            send(peer.colour_answer + "x");
            keyed = true;
        }
        if (peer.resize && !resized && run.bytes.find("\x1b[8;25;80t") != std::string::npos) {
            size.ws_col = 80;
            size.ws_row = 25;
            if (peer.pixels) {
                size.ws_xpixel = 800;
                size.ws_ypixel = 500;
            }
            ioctl(master, TIOCSWINSZ, &size);
            resized = true;
        }
        if (!size_told && run.bytes.find("\x1b[18t") != std::string::npos) {
            send(peer.size_answer);
            size_told = true;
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
        // ESC-prefixed Alt asked for, the terminal's own setting saved and put back; the cursor
        // colour put back with its Cr.
        {"xterm", "\x1b[?1049h\x1b[?1h\x1b=\x1b[?1036s\x1b[?1036h",
         "\x1b[0m\x1b(B\x1b[?25h\x1b]112\a\x1b[?1036r\x1b[?1l\x1b>\x1b[?1049l"},
        // The Linux console: no alternate screen, no keypad mode, no meta key, no cursor colour.
        {"linux", "", "\x1b[0m\x1b(B\x1b[?25h"},
        // A terminal terminfo does not know: only what every terminal here takes; its cursor
        // colour is asked for, and with no answer left alone.
        {"no-such-terminal", "\x1b[?1049h", "\x1b[0m\x1b(B\x1b[?25h\x1b[?1049l"},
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

// The cursor takes the colour of the text under it only where its own colour can be put back:
// with the entry's Cs and Cr; else once the terminal has told its colour (OSC 12 ; ?), which is
// sent back at the end (urxvt and st ignore OSC 112); else it is left alone.
TEST(TerminalModes, CursorColourOnlyWhereItCanBePutBack) {
    const std::string yellow = "rgb:ff/ff/55", query = "\x1b]12;?\x1b\\";
    const std::string told = "\x1b]12;rgb:1234/abcd/0000\x1b\\";
    struct Case {
        const char *term;
        std::string answer;        // the terminal's answer to the question, if any
        bool asks;                 // the colour is asked for
        std::string set, put_back; // "" : never set, nothing put back
    } cases[] = {
        {"xterm", told, false, "\x1b]12;" + yellow + "\a", "\x1b]112\a"}, // Cs / Cr
        {"tmux-256color", told, false, "\x1b]12;" + yellow + "\a", "\x1b]112\a"},
        {"rxvt-unicode", told, true, "\x1b]12;" + yellow + "\x1b\\", told}, // no Cs / Cr
        {"st-256color", "\x1b]12;rgb:1234/abcd/0000\a", true, "\x1b]12;" + yellow + "\x1b\\", told},
        {"st-256color", "", true, "", ""}, // no answer: left alone
        {"screen", "", true, "", ""},
        {"linux", told, false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.term) + (c.answer.empty() ? " without an answer" : ""));
        Peer peer;
        peer.colour_answer = c.answer;
        peer.key = true;
        PtyRun run = run_on_pty(c.term, WayOut::Normal, 80, 25, peer);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
        EXPECT_EQ(count(run.bytes, query), c.asks ? 1u : 0u);
        if (c.set.empty()) {
            EXPECT_EQ(count(run.bytes, "\x1b]12;rgb"), 0u) << run.bytes;
            EXPECT_EQ(count(run.bytes, "\x1b]112"), 0u);
            continue;
        }
        std::size_t set = run.bytes.find(c.set);
        ASSERT_NE(set, std::string::npos) << run.bytes;
        std::size_t back = run.bytes.rfind(c.put_back);
        ASSERT_NE(back, std::string::npos) << run.bytes;
        EXPECT_LT(set, back);
        if (c.put_back == told) {
            EXPECT_EQ(count(run.bytes, "\x1b]112"), 0u);
        }
    }
}

TEST(TerminalModes, OnlyAWindowSmallerThanEightyByTwentyFourIsAskedToGrow) {
    const char *notice = "needs a window";
    // 80 x 24 is not asked: the screen is drawn, one row folded away.
    PtyRun standard = run_on_pty("xterm", WayOut::Normal, 80, 24);
    EXPECT_EQ(count(standard.bytes, "\x1b[8;25;80t"), 0u);
    EXPECT_EQ(standard.bytes.find(notice), std::string::npos);
    EXPECT_NE(standard.bytes.find("X"), std::string::npos);
    struct Case {
        const char *name;
        Peer peer;
        bool drawn;
    } cases[] = {
        // The window grows, its pixels with it: believed.
        {"honoured", {true, true, "", "", false}, true},
        // The terminal reports the size it now has.
        {"reported", {true, false, "\x1b[8;25;80t", "", false}, true},
        // Konsole: the pty takes the size, the view does not grow and the pixels stay; a report
        // of the old size, or none, keeps the notice.
        {"pty alone", {true, false, "", "", false}, false},
        {"pty alone, old size reported", {true, false, "\x1b[8;24;79t", "", false}, false},
        // Refused (xterm's default, st): the notice after the one request.
        {"refused", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PtyRun run = run_on_pty("xterm", WayOut::Normal, 79, 24, c.peer);
        EXPECT_EQ(count(run.bytes, "\x1b[8;25;80t\x1b[18t"), 1u);
        if (c.drawn) {
            EXPECT_EQ(run.bytes.find(notice), std::string::npos);
            EXPECT_NE(run.bytes.find("X"), std::string::npos);
        } else {
            ASSERT_NE(run.bytes.find(notice), std::string::npos);
            EXPECT_LT(run.bytes.find("\x1b[8;25;80t"), run.bytes.find(notice));
        }
    }
}

// Later on the window is not asked again: a resize to a smaller one gets the notice at once.
struct LaterResize : TerminalFixture {};

TEST_F(LaterResize, AskedOnlyAtTheStart) {
    term.rows = 23;
    flush();
    EXPECT_TRUE(terminal_notice_shown());
    EXPECT_EQ(term.output.find("\x1b[8;25;80t"), std::string::npos);
}

} // namespace
} // namespace tvx::test
