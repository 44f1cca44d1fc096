#pragma once
// What the terminal's terminfo entry says about its keys.
#include <string>

namespace tvx {

struct TerminfoKeys {
    std::string keypad_on;  // smkx: the keypad sends its application sequences
    std::string keypad_off; // rmkx
    bool meta_key = false;  // km: a meta key that may set the eighth bit of a character
};

// The entry of the terminal type term (TERM); all empty when it has none.
TerminfoKeys terminfo_keys(const char *term);

} // namespace tvx
