#pragma once
// What the terminal's terminfo entry says about its keys.
#include <string>

namespace tvx {

struct TerminfoKeys {
    std::string keypad_on;  // smkx: the keypad sends its application sequences
    std::string keypad_off; // rmkx
    bool meta_key = false;  // km: a meta key that may set the eighth bit of a character
    // The cursor's colour set to each of the PC's 16 colours (the extended capability Cs with
    // rgb:RR/GG/BB), and put back to the terminal's own (Cr); all empty where the entry lacks
    // either.
    std::string cursor_colour_set[16];
    std::string cursor_colour_reset;
};

// The PC colours as X colour specifications, rgb:RR/GG/BB.
extern const char *const PcColourSpecs[16];

// The entry of the terminal type term (TERM); all empty when it has none.
TerminfoKeys terminfo_keys(const char *term);

} // namespace tvx
