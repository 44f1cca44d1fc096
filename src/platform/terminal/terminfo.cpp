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
            while (*p && *p != '>')
                ++p;
            if (!*p) break;
            continue;
        }
        out += *p;
    }
    return out;
}

} // namespace

TerminfoKeys terminfo_keys(const char *term) {
    TerminfoKeys keys;
    if (term == nullptr || *term == 0) return keys;
    int error = 0;
    TERMINAL *saved = cur_term;
    if (setupterm(term, STDOUT_FILENO, &error) != 0) { // ERR
        set_curterm(saved);
        return keys;
    }
    keys.keypad_on = without_padding(tigetstr("smkx"));
    keys.keypad_off = without_padding(tigetstr("rmkx"));
    keys.meta_key = tigetflag("km") > 0;
    del_curterm(set_curterm(saved));
    return keys;
}

} // namespace tvx
