#pragma once
// Code page 437, the PC character set: its Unicode glyphs for the screen, the way back for
// typed text, and the ASCII / ACS stand-ins for terminals that are not UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/utf8.h" // host text is decoded with utf8_decode before these tables

namespace tvx {

// The Unicode character shown for code c (0x00 shows as a blank, 0x01 as a smiling face ...).
char32_t cp437_to_unicode(std::uint8_t c);
// The UTF-8 bytes of that character, NUL-terminated (1 to 3 bytes).
const char *cp437_utf8(std::uint8_t c);
// The code of a Unicode character, or -1 when the code page lacks it. U+0000-U+007F give
// themselves, so control characters of host text show as their glyphs.
int unicode_to_cp437(char32_t u);

// What a terminal without UTF-8 gets for code c: a character of the DEC special graphics
// (ACS) set when acs is set, else a printable ASCII character.
struct Cp437Fallback {
    char ch;
    bool acs;
};
Cp437Fallback cp437_fallback(std::uint8_t c);

// Converts host text (UTF-8, possibly invalid) to code page 437 for the screen: characters the
// code page lacks and invalid bytes become '?'; control characters show as their glyphs.
std::string host_to_cp437(const std::string &host);
// The same through any byte mapping: to_byte gives a character's byte, or -1 where it has none.
std::string host_to_bytes(const std::string &host, int (*to_byte)(char32_t));

} // namespace tvx
