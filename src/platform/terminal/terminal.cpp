#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/code_page.h"
#include "platform/base/cp437.h"
#include "platform/terminal/terminfo.h"
#include "platform/terminal/video.h"

namespace tvx {
namespace {

constexpr std::uint16_t BlankCell = VideoStartupAttribute << 8 | ' ';
constexpr char SmallNotice[] = "TAMROVEX Plus needs a window of at least 80 x 24 - please "
                               "enlarge it, or press q to save the notes and quit";

// Set from signal handlers.
volatile std::sig_atomic_t SignalTermination = 0;
volatile std::sig_atomic_t SignalResized = 0;
volatile std::sig_atomic_t TtyOpen = 0;
// The terminal is in the program's modes (raw, alternate screen); not while stopped, nor after
// a continue in the background until the program is in the foreground again.
volatile std::sig_atomic_t TtyHeld = 0;

// The real terminal on standard input and output.
struct TtyState {
    termios saved{};
    termios raw{};
    bool alternate = false;
    bool linux_console = false;
    bool utf8 = false;
    int wake[2] = {-1, -1}; // self-pipe: the signal handlers wake a waiting read
    // Built at the open: the handlers write them as they are. The restore is built again
    // when the terminal tells its cursor colour: into the buffer not in use, then switched.
    char start[256] = {};
    std::size_t start_length = 0;
    char restore[2][320] = {};
    std::size_t restore_length[2] = {};
    volatile std::sig_atomic_t restore_in_use = 0;
    // The restore around the cursor colour's part.
    std::string restore_head, restore_tail;
    // The cursor colour: set with terminfo's Cs and put back with its Cr; else asked for at the
    // open (OSC 12 ; ?) and set only once the terminal has told it, which goes back at the end;
    // else left alone.
    enum class Cursor { Off, Terminfo, Asked, Known } cursor = Cursor::Off;
    std::string cursor_set[16]; // Cs of each PC colour
    std::string cursor_reset;   // Cr, or the colour the terminal told, set again
};
TtyState Tty;

// What the terminal shows of the grid, and the modes it is in.
struct TerminalState {
    TerminalBackend *backend = nullptr;
    std::array<std::uint16_t, VideoCells> shown{};
    std::bitset<VideoCells> shown_in_page; // shown[i] went out in the notes' code page
    std::bitset<VideoCells> own_colours;   // cells still showing the clear's blank in the
                                           // terminal's own colours (shown as BlankCell)
    bool repaint = true;
    bool notice = false;
    int attr = -1;             // colours in effect; -1 after SGR 0
    int column = -1, row = -1; // terminal cursor; -1 when not known
    int cursor_shown = -1;     // DECTCEM state; -1 when not known
    int cursor_colour = -1;    // PC colour the cursor was set to; -1 when not known
    bool asking_size = false;  // waiting for the window to take the size asked for
    bool folded = false;       // a 24-row window: grid row 1 not shown
    bool bell = false;
    bool termination = false;
    // After a resize request: the size believed until the terminal says otherwise.
    struct SizeDoubt {
        bool on = false;
        bool waiting = false; // the wait after the request still runs
        bool answers = false; // the terminal reported its size
        int columns = 0, rows = 0, width = 0, height = 0;
    } doubt;

    // Everything must be sent again (a new terminal, a resize).
    void forget() {
        repaint = true;
        notice = false;
        attr = column = row = cursor_shown = cursor_colour = -1;
    }
};
TerminalState Term;

void write_all(int fd, const char *data, std::size_t n) {
    while (n > 0) {
        ssize_t k = ::write(fd, data, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += k;
        n -= static_cast<std::size_t>(k);
    }
}

void wake_reader() {
    int saved = errno;
    if (Tty.wake[1] >= 0) {
        char b = 0;
        ssize_t k = ::write(Tty.wake[1], &b, 1);
        (void)k;
    }
    errno = saved;
}

// Puts the terminal back as the program found it, and takes it again. Both are
// async-signal-safe: the stop and continue handlers call them.
void give_back_tty() {
    if (!TtyOpen || !TtyHeld) return;
    const int in_use = Tty.restore_in_use;
    write_all(STDOUT_FILENO, Tty.restore[in_use], Tty.restore_length[in_use]);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &Tty.saved);
    TtyHeld = 0;
}

// Only in the foreground: a program continued in the background leaves the terminal to the
// shell until it is brought back (its next read of the terminal stops it again).
bool take_tty() {
    if (!TtyOpen || tcgetpgrp(STDIN_FILENO) != getpgrp()) return false;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &Tty.raw);
    write_all(STDOUT_FILENO, Tty.start, Tty.start_length);
    TtyHeld = 1;
    SignalResized = 1; // what the terminal showed meanwhile is unknown: everything is drawn
    wake_reader();
    return true;
}

// Blocks or unblocks sig alone (SIG_BLOCK, SIG_UNBLOCK); async-signal-safe.
void mask_one(int how, int sig) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(how, &only, nullptr);
}

// Restores the terminal with async-signal-safe calls, then dies of the signal as it would have.
void on_crash(int sig) {
    give_back_tty();
    TtyOpen = 0;
    signal(sig, SIG_DFL);
    mask_one(SIG_UNBLOCK, sig);
    raise(sig);
}

// The kernel signals a process about its own doing as a kill from its own pid (a write past
// the file size limit raises XFSZ so), or with a code of its own (a breakpoint's TRAP, a
// forbidden system call's SYS). Another process's kill or sigqueue is a request to end.
bool sent_from_outside(const siginfo_t *info) {
    bool sent = info->si_code == SI_USER || info->si_code == SI_QUEUE || info->si_code == SI_TKILL;
    return sent && info->si_pid != getpid();
}

void on_termination(int sig, siginfo_t *info, void *) {
    if (!sent_from_outside(info)) {
        // The write past the limit fails with EFBIG instead, and the save reports it.
        if (sig == SIGXFSZ) return;
        if (sig == SIGTRAP || sig == SIGSYS) {
            on_crash(sig);
            return;
        }
    }
    SignalTermination = 1;
    wake_reader();
}

void on_file_size_limit(int sig, siginfo_t *info, void *) {
    if (!sent_from_outside(info)) return;
    on_crash(sig); // ends as the signal's own action would
}

void on_resize(int) {
    SignalResized = 1;
    wake_reader();
}

// A stop from outside, or a read or write of the terminal from the background: the shell gets
// the terminal as it was, then the program stops as it would have.
void on_stop(int sig) {
    int saved = errno;
    give_back_tty();
    struct sigaction stop {};
    struct sigaction own {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(sig, &stop, &own);
    mask_one(SIG_UNBLOCK, sig);
    raise(sig);
    mask_one(SIG_BLOCK, sig);
    sigaction(sig, &own, nullptr);
    // Continued, the CONT handler takes the terminal again once this one returns. No CONT
    // pending: the kernel dropped the stop (a process group without a shell's job control
    // above it), and the program goes on in its own modes now.
    sigset_t pending;
    if (sigpending(&pending) == 0 && !sigismember(&pending, SIGCONT)) take_tty();
    errno = saved;
}

// Also after a stop the program did not see (SIGSTOP): the shell may have changed the modes
// meanwhile, and the terminal's own settings are saved again only once they are back.
void on_continue(int) {
    int saved = errno;
    give_back_tty();
    take_tty();
    errno = saved;
}

bool locale_is_utf8() {
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *v = std::getenv(name);
        if (!v || !*v) continue;
        std::string s(v);
        for (char &c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
    }
    return false;
}

struct TtyBackend : TerminalBackend {
    long read_bytes(unsigned char *buffer, std::size_t n, int timeout_ms) override {
        for (;;) {
            if (SignalTermination) return -1;
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {Tty.wake[0], POLLIN, 0}};
            int r = poll(fds, Tty.wake[0] >= 0 ? 2 : 1, timeout_ms);
            if (r < 0 && errno != EINTR) break;
            if (r == 0) return 0;
            if (r < 0 || fds[1].revents) {
                char drain[16];
                while (Tty.wake[0] >= 0 && ::read(Tty.wake[0], drain, sizeof drain) > 0) {
                }
                if (SignalTermination) return -1;
                if (SignalResized) return 0; // the caller flushes: the resize is drawn
                continue;
            }
            ssize_t k = ::read(STDIN_FILENO, buffer, n);
            if (k > 0) return k;
            if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            break; // end of file, EIO: the terminal is gone
        }
        terminal_request_termination();
        return -1;
    }
    void write_bytes(const char *data, std::size_t n) override {
        write_all(STDOUT_FILENO, data, n);
    }
    void size(int &columns, int &rows) override {
        winsize ws{};
        bool ok = ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0;
        columns = ok ? ws.ws_col : VideoColumns;
        rows = ok ? ws.ws_row : VideoRows;
    }
    void pixels(int &width, int &height) override {
        winsize ws{};
        bool ok = ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0;
        width = ok ? ws.ws_xpixel : 0;
        height = ok ? ws.ws_ypixel : 0;
    }
    bool take_resized() override {
        bool was = SignalResized;
        SignalResized = 0;
        return was;
    }
    bool utf8() override { return Tty.utf8; }
    bool cursor_colour() override {
        return Tty.cursor == TtyState::Cursor::Terminfo || Tty.cursor == TtyState::Cursor::Known;
    }
};
TtyBackend TtyTerminal;

void emit(const std::string &out) {
    if (out.empty() || !Term.backend) return;
    Term.backend->write_bytes(out.data(), out.size());
}

// column and row of the terminal, 0-based.
void move_to(std::string &out, int column, int row) {
    if (Term.column == column && Term.row == row) return;
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
    Term.column = column;
    Term.row = row;
}

// PC colour numbers to ANSI ones: red and blue change places.
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Sends the SGR for a PC attribute, only the parts that change.
void set_colours(std::string &out, int attr) {
    if (attr == Term.attr) return;
    int fg = attr & 15, bg = attr >> 4 & 15;
    bool known = Term.attr >= 0, blink = bg >= 8, was_blink = known && (Term.attr & 0x80);
    std::string sgr;
    auto add = [&](int v) {
        if (!sgr.empty()) sgr += ';';
        sgr += std::to_string(v);
    };
    if (!known) add(0);
    if (blink && !was_blink) add(5);
    if (!blink && was_blink) add(25);
    if (!known || (Term.attr & 15) != fg)
        add(fg < 8 ? 30 + AnsiColour[fg] : 90 + AnsiColour[fg - 8]);
    if (!known || (Term.attr >> 4 & 7) != (bg & 7)) add(40 + AnsiColour[bg & 7]);
    out += "\x1b[" + sgr + 'm';
    Term.attr = attr;
}

// A cell of note text whose byte shows differently in the notes' code page than in 437's.
bool in_page(int index, std::uint16_t cell) {
    auto ch = static_cast<std::uint8_t>(cell & 0xFF);
    return code_page() != 437 && ch >= 0x80 && video_page_text(index);
}

void put_cell(std::string &out, int index, std::uint16_t cell, bool page, bool utf8, bool &acs) {
    int column = index % VideoColumns, row = index / VideoColumns;
    move_to(out, column, terminal_row_of(row, Term.folded ? TerminalLeastRows : VideoRows));
    set_colours(out, cell >> 8);
    auto ch = static_cast<std::uint8_t>(cell & 0xFF);
    if (utf8) {
        out += page ? page_utf8(ch) : cp437_utf8(ch);
    } else {
        Cp437Fallback f = page ? page_fallback(ch) : cp437_fallback(ch);
        if (f.acs != acs) out += f.acs ? "\x1b(0" : "\x1b(B";
        acs = f.acs;
        out += f.ch;
    }
    // After the last column the terminal may wait to wrap: say the place is unknown.
    Term.column = column + 1 < VideoColumns ? column + 1 : -1;
}

void set_cursor_shown(std::string &out, bool shown) {
    if (Term.cursor_shown == static_cast<int>(shown)) return;
    out += shown ? "\x1b[?25h" : "\x1b[?25l";
    Term.cursor_shown = shown;
}

// The cursor in a PC colour: terminfo's Cs, else OSC 12 (the terminal told its own colour).
void set_cursor_colour(std::string &out, int colour) {
    if (Term.cursor_colour == colour) return;
    if (Tty.cursor == TtyState::Cursor::Terminfo)
        out += Tty.cursor_set[colour & 15];
    else
        out += std::string("\x1b]12;") + PcColourSpecs[colour & 15] + "\x1b\\";
    Term.cursor_colour = colour;
}

void clear_screen(std::string &out) {
    out += "\x1b[0m\x1b[2J";
    Term.attr = Term.column = Term.row = -1;
}

// The notice, wrapped at blanks to the window's width, on as many rows as the window has.
void put_notice(std::string &out, int columns, int rows) {
    std::string_view text = SmallNotice;
    auto width = static_cast<std::size_t>(std::max(columns, 0));
    for (int row = 0; row < rows && !text.empty() && width > 0; ++row) {
        std::size_t take = text.size();
        if (take > width) {
            take = text.rfind(' ', width);
            if (take == std::string_view::npos || take == 0) take = width; // a word too long
        }
        out += "\x1b[" + std::to_string(row + 1) + ";1H";
        out += text.substr(0, take);
        text.remove_prefix(take);
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
    }
}

// The restore with the cursor colour's part as it stands, into the buffer not in use; then
// that one is used. A part too long for the buffer is left out rather than cut.
void compose_restore() {
    std::string restore = Tty.restore_head + Tty.cursor_reset + Tty.restore_tail;
    if (restore.size() >= sizeof Tty.restore[0]) restore = Tty.restore_head + Tty.restore_tail;
    const int next = 1 - Tty.restore_in_use;
    std::memcpy(Tty.restore[next], restore.c_str(), restore.size() + 1);
    Tty.restore_length[next] = restore.size();
    Tty.restore_in_use = next;
}

// What the terminal is sent when the program takes it, and what puts it back, each the other's
// counterpart: the alternate screen; the application keypad (smkx, which makes st send its
// editing keys as keys); the meta key sending ESC before the character instead of setting the
// eighth bit (xterm's and mlterm's default), where a meta key may set it (km), with the
// terminal's own setting saved and put back (XTSAVE, XTRESTORE); the cursor colour that the
// flushes set, put back with terminfo's Cr, or to the colour the terminal told before.
void build_start_and_restore(const char *term) {
    TerminfoKeys keys = terminfo_keys(term);
    const std::string alternate_on = Tty.alternate ? "\x1b[?1049h" : "";
    const std::string alternate_off = Tty.alternate ? "\x1b[?1049l" : "";
    const std::string plain = "\x1b[0m\x1b(B\x1b[?25h"; // no attributes, ASCII set, cursor shown
    std::string start = alternate_on, tail;
    start += keys.keypad_on;
    if (keys.meta_key) start += "\x1b[?1036s\x1b[?1036h";
    if (keys.meta_key) tail += "\x1b[?1036r";
    tail += keys.keypad_off;
    // A capability too long for the buffers is left out rather than cut.
    if (start.size() >= sizeof Tty.start ||
        plain.size() + tail.size() + 64 >= sizeof Tty.restore[0]) {
        start = alternate_on;
        tail.clear();
    }
    Tty.restore_head = plain;
    Tty.restore_tail = tail + alternate_off;
    Tty.cursor = TtyState::Cursor::Off;
    Tty.cursor_reset.clear();
    if (!Tty.linux_console && keys.cursor_colour_set[0].size() < 64 &&
        !keys.cursor_colour_set[0].empty() && !keys.cursor_colour_reset.empty() &&
        keys.cursor_colour_reset.size() < 64) {
        Tty.cursor = TtyState::Cursor::Terminfo;
        for (int i = 0; i < 16; ++i)
            Tty.cursor_set[i] = keys.cursor_colour_set[i];
        Tty.cursor_reset = keys.cursor_colour_reset;
    } else if (!Tty.linux_console) {
        Tty.cursor = TtyState::Cursor::Asked; // the question goes out once, at the open
    }
    std::memcpy(Tty.start, start.c_str(), start.size() + 1);
    Tty.start_length = start.size();
    compose_restore();
}

// The colour the terminal told (OSC 12 ; colour, ended by BEL or ST): kept to be set again at
// the end, and from now on the flushes set the cursor's colour.
void take_cursor_colour(const std::string &sequence) {
    if (Tty.cursor != TtyState::Cursor::Asked) return;
    constexpr std::string_view Lead = "\x1b]12;";
    if (sequence.compare(0, Lead.size(), Lead) != 0) return;
    std::string colour = sequence.substr(Lead.size());
    if (!colour.empty() && colour.back() == '\a')
        colour.pop_back();
    else if (colour.size() >= 2 && colour.compare(colour.size() - 2, 2, "\x1b\\") == 0)
        colour.resize(colour.size() - 2);
    else
        return;
    if (colour.empty() || colour.size() > 48 || colour == "?") return;
    for (char c : colour)
        if (c < 0x21 || c > 0x7E) return;
    Tty.cursor_reset = "\x1b]12;" + colour + "\x1b\\";
    Tty.cursor = TtyState::Cursor::Known;
    compose_restore();
}

// A size report, CSI 8 ; rows ; columns t: the text area as the terminal shows it.
bool size_report(const std::string &sequence, int &columns, int &rows) {
    if (sequence.size() < 8 || sequence.compare(0, 4, "\x1b[8;") != 0 || sequence.back() != 't')
        return false;
    int values[2] = {0, 0}, count = 0;
    for (std::size_t i = 4; i + 1 < sequence.size(); ++i) {
        char c = sequence[i];
        if (c == ';' && count < 1) {
            ++count;
        } else if (c >= '0' && c <= '9' && values[count] < 100000) {
            values[count] = values[count] * 10 + (c - '0');
        } else {
            return false;
        }
    }
    if (count != 1 || values[0] <= 0 || values[1] <= 0) return false;
    rows = values[0];
    columns = values[1];
    return true;
}

} // namespace

int terminal_enter_tty() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("tamrovex: must be run in a terminal\n", stderr);
        return 1;
    }
    if (!TtyOpen) {
        if (tcgetattr(STDIN_FILENO, &Tty.saved) != 0) {
            std::fprintf(stderr, "tamrovex: cannot set up the terminal: %s\n",
                         std::strerror(errno));
            return 1;
        }
        const char *term = std::getenv("TERM");
        Tty.linux_console = term && std::strcmp(term, "linux") == 0;
        Tty.alternate = !Tty.linux_console;
        Tty.utf8 = locale_is_utf8();
        if (Tty.wake[0] < 0 && pipe2(Tty.wake, O_CLOEXEC | O_NONBLOCK) != 0)
            Tty.wake[0] = Tty.wake[1] = -1;
        build_start_and_restore(term);

        termios &raw = Tty.raw;
        raw = Tty.saved;
        raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
        raw.c_oflag &= ~OPOST;
        raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        raw.c_cflag = (raw.c_cflag & ~(CSIZE | PARENB)) | CS8;
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
        TtyOpen = 1;
        TtyHeld = 1;

        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART | SA_SIGINFO;
        // Every signal from outside that would end the program ends it as a confirmed Quit
        // does.
        sa.sa_sigaction = on_termination;
        for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                        SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSYS, SIGTRAP, SIGSTKFLT})
            sigaction(sig, &sa, nullptr);
        for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
            sigaction(sig, &sa, nullptr);
        sa.sa_flags = SA_RESTART;
        // A reader gone from a pipe is an error return of the write, not the end.
        sa.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &sa, nullptr);
        sa.sa_handler = on_resize;
        sigaction(SIGWINCH, &sa, nullptr);
        // The stops and the continue do not interrupt one another half way.
        for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT})
            sigaddset(&sa.sa_mask, sig);
        sa.sa_handler = on_stop;
        for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU})
            sigaction(sig, &sa, nullptr);
        sa.sa_handler = on_continue;
        sigaction(SIGCONT, &sa, nullptr);
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = on_crash;
        sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            sigaction(sig, &sa, nullptr);
        static bool registered = false;
        if (!registered) std::atexit(terminal_restore);
        registered = true;
    }
    terminal_use_backend(&TtyTerminal);
    emit(Tty.start);
    // The cursor's colour is asked for once: asked again later, it would tell the program's.
    static bool asked = false;
    if (Tty.cursor == TtyState::Cursor::Asked && !asked) emit("\x1b]12;?\x1b\\");
    asked = true;
    return 0;
}

void terminal_send(const std::string &bytes) {
    emit(bytes);
}

void terminal_hold_drawing(bool on) {
    Term.asking_size = on;
}

void terminal_fail_writes_past_the_size_limit() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_SIGINFO;
    sa.sa_sigaction = on_file_size_limit;
    sigaction(SIGXFSZ, &sa, nullptr);
}

void terminal_use_backend(TerminalBackend *backend) {
    Term.backend = backend;
    Term.forget();
}

TerminalBackend *terminal_backend() {
    return Term.backend;
}

bool terminal_linux_console() {
    return TtyOpen && Tty.linux_console;
}

void terminal_restore() {
    if (!TtyOpen) return;
    give_back_tty();
    TtyOpen = 0;
    if (Term.backend == &TtyTerminal) Term.backend = nullptr;
}

int terminal_row_of(int row, int rows) {
    if (rows >= VideoRows || row < 1) return row;
    return row == 1 ? -1 : row - 1;
}

void terminal_size(int &columns, int &rows) {
    columns = rows = 0;
    TerminalBackend *b = Term.backend;
    if (!b) return;
    b->size(columns, rows);
    TerminalState::SizeDoubt &d = Term.doubt;
    if (!d.on) return;
    int width = 0, height = 0;
    b->pixels(width, height);
    if (width > 0 && height > 0 && (width != d.width || height != d.height)) {
        d.on = false; // the window itself changed
        return;
    }
    columns = d.columns;
    rows = d.rows;
}

void terminal_request_size(int columns, int rows) {
    TerminalBackend *b = Term.backend;
    if (!b) return;
    TerminalState::SizeDoubt &d = Term.doubt;
    terminal_size(d.columns, d.rows);
    b->pixels(d.width, d.height);
    d.on = d.waiting = true;
    d.answers = false;
    emit("\x1b[8;" + std::to_string(rows) + ';' + std::to_string(columns) + "t\x1b[18t");
}

void terminal_size_request_over() {
    Term.doubt.waiting = false;
    // A resize signal that came during the wait was the request's: taken here, not believed.
    if (Term.backend && Term.backend->take_resized()) Term.forget();
}

void terminal_take_report(const std::string &sequence) {
    if (sequence.compare(0, 2, "\x1b]") == 0) {
        take_cursor_colour(sequence);
        return;
    }
    int columns = 0, rows = 0;
    if (!Term.doubt.on || !size_report(sequence, columns, rows)) return;
    Term.doubt.answers = true;
    if (columns != Term.doubt.columns || rows != Term.doubt.rows) {
        Term.doubt.columns = columns;
        Term.doubt.rows = rows;
        Term.forget(); // drawn anew at the size reported
    }
}

void terminal_flush() {
    TerminalBackend *b = Term.backend;
    if (!b || Term.asking_size) return;
    // Continued in the background: nothing is drawn until the terminal is the program's again.
    if (b == &TtyTerminal && !TtyHeld && !take_tty()) return;
    std::string out;
    if (b->take_resized()) {
        Term.forget();
        // After a request the new size is asked of the terminal again; one that tells neither
        // its size nor its pixels is believed once the wait for the request is over.
        TerminalState::SizeDoubt &d = Term.doubt;
        int width = 0, height = 0;
        b->pixels(width, height);
        if (d.on && d.answers)
            out += "\x1b[18t";
        else if (d.on && !d.waiting && (width == 0 || height == 0))
            d.on = false;
    }
    if (video_take_invalidate()) Term.repaint = true;
    // A clear shows blanks in the terminal's own colours; what is drawn after it goes out as
    // changes. It stands for any repaint asked for before it.
    bool cleared = video_take_clear_default();
    if (cleared) {
        Term.shown.fill(BlankCell);
        Term.own_colours.set();
        Term.repaint = false;
    }

    int columns = 0, rows = 0;
    terminal_size(columns, rows);
    if (columns < TerminalLeastColumns || rows < TerminalLeastRows) {
        if (!Term.notice) {
            clear_screen(out);
            put_notice(out, columns, rows);
            Term.column = Term.row = -1;
            set_cursor_shown(out, false);
            Term.notice = true;
        }
        Term.repaint = true; // the grid comes back whole once the window is large enough
    } else {
        const bool folded = rows < VideoRows;
        if (folded != Term.folded) Term.repaint = true;
        Term.folded = folded;
        if (Term.repaint || cleared) clear_screen(out);
        const std::uint16_t *grid = video_memory();
        bool utf8 = b->utf8(), acs = false;
        for (int i = 0; i < VideoCells; ++i) {
            if (folded && i / VideoColumns == 1) continue; // the row folded away
            // A blank painted in the start-up attribute is light grey on black, which the
            // clear's blank in the terminal's own colours need not be.
            bool own = Term.own_colours.test(static_cast<std::size_t>(i));
            const bool page = in_page(i, grid[i]);
            if (grid[i] == Term.shown[i] && page == Term.shown_in_page.test(std::size_t(i)) &&
                !Term.repaint && !(own && video_painted(i)))
                continue;
            put_cell(out, i, grid[i], page, utf8, acs);
            Term.shown[i] = grid[i];
            Term.shown_in_page.set(static_cast<std::size_t>(i), page);
            Term.own_colours.reset(static_cast<std::size_t>(i));
        }
        if (acs) out += "\x1b(B";
        Term.repaint = false;
        Term.notice = false;

        int column = video_cursor_column1() - 1, row = video_cursor_row1() - 1;
        bool visible = video_cursor_visible() && column >= 0 && column < VideoColumns && row >= 0 &&
                       row < VideoRows && terminal_row_of(row, rows) >= 0;
        if (visible) move_to(out, column, terminal_row_of(row, rows));
        set_cursor_shown(out, visible);
        if (visible && b->cursor_colour())
            set_cursor_colour(out, grid[row * VideoColumns + column] >> 8 & 15);
    }
    if (Term.bell) out += '\a';
    Term.bell = false;
    emit(out);
}

bool terminal_notice_shown() {
    return Term.notice || Term.asking_size; // keys typed while nothing is drawn are typed blind
}

void terminal_bell() {
    Term.bell = true;
}

bool terminal_termination_requested() {
    return Term.termination || SignalTermination;
}

void terminal_request_termination() {
    Term.termination = true;
}

void terminal_reset() {
    Term = TerminalState{};
    SignalTermination = 0;
    SignalResized = 0;
}

} // namespace tvx
