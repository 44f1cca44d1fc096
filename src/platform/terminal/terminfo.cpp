/*
 * Looks up a terminal type in the terminfo database and copies the few strings the program needs
 * into a plain struct, with padding marks removed. The lookup makes its own entry current for a
 * moment, then restores the previous one and frees its own. An unknown type gives an empty result.
 */
#include "platform/terminal/terminfo.h"

#include <term.h>
#include <unistd.h>

#include <string>

namespace tvx {
namespace {

// A capability string without its padding ($<5>): the program writes it itself, at once.
std::string without_padding(const char *cap) {
    std::string out;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): terminfo marks a cancelled capability so
    if (cap == nullptr || cap == reinterpret_cast<const char *>(-1)) return out;
    for (const char *p = cap; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            // Stops on the '>', which the loop's own ++p then skips: "ab$<5>cd" gives "abcd".
            while (*p && *p != '>')
                ++p;
            // An unclosed "$<" drops the rest; going on would step past the terminating zero.
            if (!*p) break;
            continue;
        }
        out += *p;
    }
    return out;
}

bool present(const char *cap) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): terminfo's mark of a cancelled capability.
    return cap != nullptr && cap != reinterpret_cast<const char *>(-1) && *cap;
}

} // namespace

const char *const PcColourSpecs[16] = {
    "rgb:00/00/00", "rgb:00/00/aa", "rgb:00/aa/00", "rgb:00/aa/aa", "rgb:aa/00/00", "rgb:aa/00/aa",
    "rgb:aa/55/00", "rgb:aa/aa/aa", "rgb:55/55/55", "rgb:55/55/ff", "rgb:55/ff/55", "rgb:55/ff/ff",
    "rgb:ff/55/55", "rgb:ff/55/ff", "rgb:ff/ff/55", "rgb:ff/ff/ff"};

TerminfoKeys terminfo_keys(const char *term) {
    TerminfoKeys keys;
    if (term == nullptr || *term == 0) return keys;
    int error = 0;
    TERMINAL *saved = cur_term;
    // With an error pointer given, setupterm returns on failure instead of ending the process.
    if (setupterm(term, STDOUT_FILENO, &error) != 0) { // ERR
        set_curterm(saved);
        return keys;
    }
    keys.keypad_on = without_padding(tigetstr("smkx"));
    keys.keypad_off = without_padding(tigetstr("rmkx"));
    // tigetflag gives -1 for a name that is no boolean capability, so a plain truth test would not
    // do.
    keys.meta_key = tigetflag("km") > 0;
    // Extended capabilities, as tmux and ncurses' xterm entries have them.
    const char *set = tigetstr("Cs"), *reset = tigetstr("Cr");
    if (present(set) && present(reset)) {
        for (int i = 0; i < 16; ++i) {
            const char *made = tiparm(set, PcColourSpecs[i]);
            keys.cursor_colour_set[i] = made ? without_padding(made) : "";
        }
        keys.cursor_colour_reset = without_padding(reset);
        // All or nothing: one empty colour string empties the reset, and an empty reset then
        // empties all sixteen.
        for (const std::string &s : keys.cursor_colour_set)
            if (s.empty()) keys.cursor_colour_reset.clear();
        if (keys.cursor_colour_reset.empty())
            for (std::string &s : keys.cursor_colour_set)
                s.clear();
    }
    // set_curterm hands back the entry opened here, which is freed only now that its strings are
    // copied.
    del_curterm(set_curterm(saved));
    return keys;
}

} // namespace tvx
