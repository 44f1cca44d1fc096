#include "platform/terminal/keyboard.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/code_page.h"
#include "platform/base/utf8.h"
#include "platform/terminal/terminal.h"

namespace tvx {
namespace {

constexpr std::uint16_t EscWord = 0x011B;
enum Modifier { Shift = 1, Alt = 2, Ctrl = 4 };

// The scan code of the key that types the printable ASCII character c on a US PC keyboard.
std::uint8_t us_scan(unsigned char c) {
    static const char *const Rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const std::uint8_t RowStarts[] = {0x10, 0x1E, 0x2C};
    static const char Symbols[] = "1!2@3#4$5%6^7&8*9(0)-_=+[{]}\\|;:'\"`~,<.>/? ";
    static const std::uint8_t SymbolScans[] = {
        0x02, 0x02, 0x03, 0x03, 0x04, 0x04, 0x05, 0x05, 0x06, 0x06, 0x07, 0x07, 0x08, 0x08, 0x09,
        0x09, 0x0A, 0x0A, 0x0B, 0x0B, 0x0C, 0x0C, 0x0D, 0x0D, 0x1A, 0x1A, 0x1B, 0x1B, 0x2B, 0x2B,
        0x27, 0x27, 0x28, 0x28, 0x29, 0x29, 0x33, 0x33, 0x34, 0x34, 0x35, 0x35, 0x39};
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    for (int r = 0; r < 3; ++r)
        if (const char *p = std::strchr(Rows[r], c))
            return static_cast<std::uint8_t>(RowStarts[r] + (p - Rows[r]));
    if (const char *p = std::strchr(Symbols, c)) return SymbolScans[p - Symbols];
    return 0;
}

// The BIOS word of a typed ASCII character. Control characters carry the scan code of the key
// held with Ctrl (Ctrl-A = 1E01), except the keys of their own.
std::uint16_t ascii_word(unsigned char c) {
    switch (c) {
    case 0x00: return 0x0300; // Ctrl-2
    case 0x08:
    case 0x7F: return 0x0E08;
    case 0x09: return 0x0F09;
    case 0x0A: // a terminal's keypad Enter may send LF (Ctrl-J cannot be told from it)
    case 0x0D: return 0x1C0D;
    case 0x1B: return EscWord;
    }
    return static_cast<std::uint16_t>(us_scan(c < 0x20 ? c + 0x40 : c) << 8 | c);
}

// The BIOS word of Alt with the key of c: scan code high, ASCII 0 (Alt-C = 2E00, Alt-1 = 7800).
std::uint16_t alt_word(unsigned char c) {
    switch (c) {
    case 0x09: return 0x0F00; // ESC Tab is Shift-Tab on the Linux console
    case 0x0A:
    case 0x0D: return 0x1C00;
    case 0x08:
    case 0x7F: return 0x0E00;
    case ' ': return 0x3920;
    }
    std::uint8_t scan = us_scan(c < 0x20 ? c + 0x40 : c);
    return static_cast<std::uint16_t>((scan >= 0x02 && scan <= 0x0D ? scan + 0x76 : scan) << 8);
}

// The function and cursor keys: F1-F12 are 0-11.
enum Key { Home = 12, End, PgUp, PgDn, Ins, Del, Up, Down, Left, Right };
struct KeyScans {
    std::uint8_t plain, shift, ctrl, alt;
};
constexpr KeyScans Scans[] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A}, // F1-F3
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D}, // F4-F6
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70}, // F7-F9
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C}, // F10-F12
    {0x47, 0x47, 0x77, 0x97}, {0x4F, 0x4F, 0x75, 0x9F},                           // Home End
    {0x49, 0x49, 0x84, 0x99}, {0x51, 0x51, 0x76, 0xA1},                           // PgUp PgDn
    {0x52, 0x52, 0x92, 0xA2}, {0x53, 0x53, 0x93, 0xA3},                           // Ins Del
    {0x48, 0x48, 0x8D, 0x98}, {0x50, 0x50, 0x91, 0xA0},                           // Up Down
    {0x4B, 0x4B, 0x73, 0x9B}, {0x4D, 0x4D, 0x74, 0x9D},                           // Left Right
};

std::uint16_t key_word(int key, int mods) {
    const KeyScans &k = Scans[key];
    int scan = mods & Alt ? k.alt : mods & Ctrl ? k.ctrl : mods & Shift ? k.shift : k.plain;
    return static_cast<std::uint16_t>(scan << 8);
}

// xterm's modifier parameter m = 1 + Shift + 2 Alt + 4 Ctrl (+ 8 Meta, taken as Alt).
int modifiers(int m) {
    int bits = m > 1 ? m - 1 : 0;
    return (bits & 7) | (bits & 8 ? Alt : 0);
}

int arrow(int index) {
    static const int Arrows[] = {Up, Down, Right, Left};
    return Arrows[index];
}

// ESC [ A, ESC O H ...: the key of a final letter, or -1.
int letter_key(char final) {
    if (final >= 'A' && final <= 'D') return arrow(final - 'A');
    if (final >= 'P' && final <= 'S') return final - 'P';
    if (final == 'H') return Home;
    if (final == 'F') return End;
    return -1;
}

// ESC [ n ~: the key of n, or -1.
int tilde_key(int n, bool linux_console, int &mods) {
    switch (n) {
    case 1:
    case 7: return Home;
    case 4:
    case 8: return End;
    case 2: return Ins;
    case 3: return Del;
    case 5: return PgUp;
    case 6: return PgDn;
    case 23: return 10;
    case 24: return 11;
    }
    if (n >= 11 && n <= 15) return n - 11;
    if (n >= 17 && n <= 21) return n - 12;
    static const int Shifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i) {
        if (Shifted[i] != n) continue;
        mods |= Shift;
        return i + (linux_console ? 0 : 2);
    }
    return -1;
}

// Splits "n;m" into numbers; false for anything else (private markers, sub-parameters).
bool numbers(const std::string &params, int (&v)[2], int &count) {
    v[0] = v[1] = 0;
    count = params.empty() ? 0 : 1;
    for (char c : params) {
        if (c == ';' && count < 2) {
            ++count;
        } else if (c >= '0' && c <= '9' && count > 0 && v[count - 1] < 10000) {
            v[count - 1] = v[count - 1] * 10 + (c - '0');
        } else {
            return false;
        }
    }
    return true;
}

// The word of ESC [ params final, or -1 when it is no key. extra: modifiers already known.
int csi_word(const std::string &params, char final, bool linux_console, int extra) {
    int v[2], count;
    if (!numbers(params, v, count)) return -1;
    if (final == 'Z') return count == 0 ? 0x0F00 : -1;
    int mods = modifiers(count == 2 ? v[1] : 1) | extra, key;
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        key = tilde_key(v[0], linux_console, mods);
        if (final == '^' || final == '@') mods |= Ctrl; // rxvt
        if (final == '$' || final == '@') mods |= Shift;
    } else if (final >= 'a' && final <= 'd' && count == 0) { // rxvt Shift arrows
        key = arrow(final - 'a');
        mods |= Shift;
    } else {
        key = v[0] <= 1 ? letter_key(final) : -1;
    }
    return key < 0 ? -1 : key_word(key, mods);
}

// The word of ESC O params final, or -1.
int ss3_word(const std::string &params, char final, int extra) {
    int v[2], count;
    if (!numbers(params, v, count)) return -1;
    int mods = modifiers(count == 2 ? v[1] : count == 1 ? v[0] : 1) | extra, key;
    if (final == 'M') return 0x1C0D; // keypad Enter
    // The application keypad (smkx) sends the keys that typed digits and signs as ESC O p ..
    // ESC O y and the like; they type what they typed before.
    static const char KeypadFinals[] = "pqrstuvwxynjklmoX", KeypadTyped[] = "0123456789.*+,-/=";
    if (const char *k = std::strchr(KeypadFinals, final); k && *k && count == 0)
        return ascii_word(static_cast<unsigned char>(KeypadTyped[k - KeypadFinals]));
    if (final >= 'a' && final <= 'd') { // rxvt Ctrl arrows
        key = arrow(final - 'a');
        mods |= Ctrl;
    } else {
        key = letter_key(final);
    }
    return key < 0 ? -1 : key_word(key, mods);
}

// ESC [ ... or ESC O ... at s[i], with the modifiers extra already known. Returns the bytes
// taken (2 for ESC [ or ESC O on its own, the Alt key), or 0 when more bytes are needed.
std::size_t decode_sequence(const std::string &s, std::size_t i, bool at_end, bool linux_console,
                            int extra, std::vector<std::uint16_t> &out,
                            std::vector<std::string> &reports) {
    const auto *b = reinterpret_cast<const unsigned char *>(s.data());
    std::size_t n = s.size(), j = i + 2;
    bool csi = b[i + 1] == '[';
    if (csi && j < n && b[j] == '[') { // Linux console F1-F5: ESC [ [ A..E
        if (j + 1 >= n) return at_end ? n - i : 0;
        if (b[j + 1] >= 'A' && b[j + 1] <= 'E') out.push_back(key_word(b[j + 1] - 'A', extra));
        return 4;
    }
    // ECMA-48's shape: parameter bytes, then intermediate bytes, then a final byte; SS3 keys
    // carry only digits and semicolons before theirs.
    auto is_parameter = [csi](unsigned char c) {
        return csi ? c >= 0x30 && c <= 0x3F : (c >= '0' && c <= '9') || c == ';';
    };
    auto is_final = [](unsigned char c) { return c >= 0x40 && c <= 0x7E; };
    std::size_t p = j;
    while (p < n && is_parameter(b[p]))
        ++p;
    std::size_t q = p;
    while (csi && q < n && b[q] >= 0x20 && b[q] <= 0x2F)
        ++q;
    if (q >= n && !at_end) return 0;
    std::string params(s, j, p - j);
    if (q >= n || !is_final(b[q])) { // cut short, or broken off by a byte that has no place here
        // rxvt ends its Shift keys with the intermediate byte $ (ESC [ 2 3 $ is Shift-F11).
        if (q == p + 1 && b[p] == '$') {
            int word = csi_word(params, '$', linux_console, extra);
            if (word >= 0) out.push_back(static_cast<std::uint16_t>(word));
            return q - i;
        }
        if (q > j) return q - i;           // drop what came so far
        out.push_back(alt_word(b[i + 1])); // Alt-[ or Alt-O on its own
        return 2;
    }
    if (q > p) return q + 1 - i; // with intermediate bytes: a report, never a key
    char final = s[p];
    std::size_t used = p + 1 - i;
    if (csi && final == 't') { // a window report (the size asked for): never a key
        reports.push_back(s.substr(i, used));
        return used;
    }
    if (csi && final == 'M' && params.empty()) { // X10 mouse report: three more bytes
        if (p + 3 >= n) return at_end ? n - i : 0;
        return used + 3;
    }
    int word = csi ? csi_word(params, final, linux_console, extra) : ss3_word(params, final, extra);
    if (word >= 0) out.push_back(static_cast<std::uint16_t>(word));
    return used;
}

// The control strings a terminal sends (OSC ESC ], DCS ESC P, APC ESC _, PM ESC ^, SOS ESC X),
// ended by BEL or ST (ESC \), at s[i]: swallowed whole. Any other ESC ends the string and
// starts the next key. Returns the bytes taken, or 0 when more bytes are needed.
// A string ended by its terminator goes to reports (the terminal's answers, OSC 12 ...).
std::size_t skip_string(const std::string &s, std::size_t i, bool at_end,
                        std::vector<std::string> &reports) {
    std::size_t n = s.size();
    for (std::size_t p = i + 2; p < n; ++p) {
        if (s[p] == '\a') {
            reports.push_back(s.substr(i, p + 1 - i));
            return p + 1 - i;
        }
        if (s[p] != '\x1b') continue;
        if (p + 1 >= n) return at_end ? p - i : 0;
        if (s[p + 1] != '\\') return p - i;
        reports.push_back(s.substr(i, p + 2 - i));
        return p + 2 - i;
    }
    return at_end ? n - i : 0; // cut off by the timeout: what came is dropped
}

bool string_introducer(unsigned char c) {
    return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X';
}

// Decodes the key at s[i]. Returns the bytes it took, or 0 when more bytes are needed (never
// at_end, when whatever is there must be taken).
std::size_t decode_one(const std::string &s, std::size_t i, bool at_end, bool linux_console,
                       std::vector<std::uint16_t> &out, std::vector<std::string> &reports) {
    const auto *b = reinterpret_cast<const unsigned char *>(s.data());
    std::size_t n = s.size();
    unsigned char c = b[i];
    if (c >= 0x80) { // typed UTF-8: its code page 437 byte, scan code 0
        char32_t cp = 0;
        int len = utf8_decode(b + i, n - i, cp);
        if (len == 0 && !at_end) return 0;
        int code = len > 0 ? unicode_to_page(cp) : -1;
        out.push_back(code > 0 ? static_cast<std::uint16_t>(code) : KeyRefused);
        return len > 0 ? static_cast<std::size_t>(len) : len == 0 ? n - i : 1;
    }
    if (c != 0x1B) {
        out.push_back(ascii_word(c));
        return 1;
    }
    if (i + 1 >= n) {
        if (!at_end) return 0;
        out.push_back(EscWord);
        return 1;
    }
    unsigned char next = b[i + 1];
    if (next == 0x1B) {
        // rxvt sends Alt with a cursor or function key as ESC before the key's sequence.
        if (i + 2 >= n && !at_end) return 0;
        if (i + 2 < n && (b[i + 2] == '[' || b[i + 2] == 'O')) {
            std::vector<std::uint16_t> key;
            std::size_t used = decode_sequence(s, i + 1, at_end, linux_console, Alt, key, reports);
            if (used == 0) return 0;
            if (used > 2) {
                out.insert(out.end(), key.begin(), key.end());
                return used + 1;
            }
        }
        out.push_back(EscWord); // Esc pressed twice: the second one starts afresh
        return 1;
    }
    if (next == '[' || next == 'O')
        return decode_sequence(s, i, at_end, linux_console, 0, out, reports);
    if (string_introducer(next) && (i + 2 < n || !at_end)) {
        // On its own when the timeout ran out, it is the Alt key (Alt-P, Alt-]...).
        return i + 2 < n ? skip_string(s, i, at_end, reports) : 0;
    }
    if (next >= 0x80) { // Alt with a character that has no key of its own
        char32_t cp = 0;
        int len = utf8_decode(b + i + 1, n - i - 1, cp);
        if (len == 0 && !at_end) return 0;
        out.push_back(KeyRefused);
        return 1 + (len > 0 ? static_cast<std::size_t>(len) : len == 0 ? n - i - 1 : 1);
    }
    out.push_back(alt_word(next));
    return 2;
}

struct KeyboardState {
    KeyDecoder decoder;
    std::deque<std::uint16_t> queue;
    int pending_scan = -1;        // the second half of an extended key for the console read
    std::uint64_t last_bytes = 0; // when the last bytes came (the ESC timeout runs from there)
};
KeyboardState Kbd;

// Milliseconds left of the ESC timeout of the bytes the decoder holds.
int esc_time_left() {
    std::uint64_t waited = clock_now_ms() - Kbd.last_bytes;
    return waited >= KeyEscTimeoutMs ? 0 : KeyEscTimeoutMs - static_cast<int>(waited);
}

// One read of the terminal decoded into out; esc_timeout: when nothing comes, the ESC timeout
// has run out on what the decoder holds. The bytes read, or -1 when the terminal is gone (the
// program must end).
long read_keys(TerminalBackend *backend, int timeout_ms, bool esc_timeout,
               std::vector<std::uint16_t> &out) {
    unsigned char bytes[256];
    long n = backend->read_bytes(bytes, sizeof bytes, timeout_ms);
    if (n < 0) {
        terminal_request_termination();
        return -1;
    }
    if (n > 0) {
        Kbd.last_bytes = clock_now_ms();
        Kbd.decoder.feed(bytes, static_cast<std::size_t>(n), out);
    } else if (esc_timeout && Kbd.decoder.pending()) {
        Kbd.decoder.flush_timeout(out);
    }
    for (const std::string &report : Kbd.decoder.reports)
        terminal_take_report(report);
    Kbd.decoder.reports.clear();
    return n;
}

// One read of the terminal (timeout_ms < 0 waits until something comes), decoded into the
// queue. esc_timeout: the read waits out the ESC timeout, which resolves what the decoder holds
// when nothing comes. Keys typed while the window is too small to show the screen are typed
// blind: they are not taken, and each rings the bell; but q and Ctrl-C, which the notice names,
// end the program as a confirmed Quit does. False when the program must end.
bool take_input(TerminalBackend *backend, int timeout_ms, bool esc_timeout) {
    Kbd.decoder.linux_console = terminal_linux_console();
    bool unseen = terminal_notice_shown();
    std::vector<std::uint16_t> out;
    if (read_keys(backend, timeout_ms, esc_timeout, out) < 0) return false;
    if (unseen) {
        for (std::uint16_t word : out) {
            const int ascii = word & 0xFF;
            if (ascii == 'q' || ascii == 'Q' || ascii == 0x03) {
                terminal_request_termination();
                return false;
            }
        }
        if (!out.empty()) terminal_bell();
        return true;
    }
    Kbd.queue.insert(Kbd.queue.end(), out.begin(), out.end());
    return true;
}

// The next key word; false when the program must end.
bool next_word(std::uint16_t &word) {
    while (Kbd.queue.empty()) {
        TerminalBackend *backend = terminal_backend();
        if (!backend || terminal_termination_requested()) return false;
        terminal_flush();
        bool pending = Kbd.decoder.pending();
        if (!take_input(backend, pending ? esc_time_left() : -1, pending)) return false;
    }
    if (terminal_termination_requested()) return false;
    word = Kbd.queue.front();
    Kbd.queue.pop_front();
    return true;
}

} // namespace

void KeyDecoder::feed(const unsigned char *bytes, std::size_t n, std::vector<std::uint16_t> &out) {
    buffer.append(reinterpret_cast<const char *>(bytes), n);
    std::size_t i = 0;
    while (i < buffer.size()) {
        std::size_t used = decode_one(buffer, i, false, linux_console, out, reports);
        if (used == 0) break;
        i += used;
    }
    buffer.erase(0, i);
}

void KeyDecoder::flush_timeout(std::vector<std::uint16_t> &out) {
    for (std::size_t i = 0; i < buffer.size();)
        i += decode_one(buffer, i, true, linux_console, out, reports);
    buffer.clear();
}

std::uint16_t keyboard_read_word() {
    std::uint16_t word = 0;
    return next_word(word) ? word : EscWord;
}

int console_read_char() {
    if (terminal_termination_requested()) {
        Kbd.pending_scan = -1;
        return 27;
    }
    if (Kbd.pending_scan >= 0) {
        int scan = Kbd.pending_scan;
        Kbd.pending_scan = -1;
        return scan;
    }
    std::uint16_t word = 0;
    if (!next_word(word)) return 27;
    if ((word & 0xFF) == 0) {
        Kbd.pending_scan = word >> 8;
        return 0;
    }
    return word & 0xFF;
}

bool keyboard_wait_ms(int ms) {
    TerminalBackend *backend = terminal_backend();
    if (!backend) return false;
    const std::uint64_t end = clock_now_ms() + static_cast<std::uint64_t>(ms);
    while (!terminal_termination_requested()) {
        std::uint64_t now = clock_now_ms();
        if (now >= end) break;
        terminal_flush(); // a resize meanwhile is drawn
        int left = static_cast<int>(end - now);
        bool esc_timeout = Kbd.decoder.pending() && esc_time_left() <= left;
        if (!take_input(backend, esc_timeout ? esc_time_left() : left, esc_timeout)) break;
    }
    return true;
}

void keyboard_sleep_ms(int ms) {
    if (ms <= 0 || clock_skip_virtual(ms)) return;
    // On the terminal the wait takes in the keys as they come and ends with a termination.
    if (keyboard_wait_ms(ms)) return;
    clock_sleep_ms(ms, terminal_termination_requested);
}

void keyboard_drop_typeahead() {
    Kbd.pending_scan = -1;
    TerminalBackend *backend = terminal_backend();
    std::vector<std::uint16_t> dropped;
    // What the terminal holds, and the rest of a sequence begun in it: a lone ESC among them is
    // the Esc key only once its timeout has run out.
    while (backend) {
        bool partial = Kbd.decoder.pending();
        long n = read_keys(backend, partial ? esc_time_left() : 0, partial, dropped);
        if (n < 0 || (n == 0 && !partial)) break;
    }
    Kbd.queue.clear();
}

void keyboard_reset() {
    // Field by field: assigning a fresh record trips GCC 12's uninitialised-string false alarm
    // in optimised builds.
    Kbd.decoder.linux_console = false;
    Kbd.decoder.buffer.clear();
    Kbd.decoder.reports.clear();
    Kbd.queue.clear();
    Kbd.pending_scan = -1;
    Kbd.last_bytes = 0;
}

} // namespace tvx
