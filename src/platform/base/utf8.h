#pragma once
// UTF-8, the encoding of host names and of terminal text: one character at a time.
#include <cstddef>
#include <string>

namespace tvx {

// Decodes one UTF-8 character from s[0..n): returns its length and sets cp; 0 when the bytes
// are a valid but incomplete start; -1 when s[0] does not start a valid character. Overlong
// forms, surrogates and code points above U+10FFFF are not valid.
int utf8_decode(const unsigned char *s, std::size_t n, char32_t &cp);

// Appends the 1 to 4 bytes of cp (at most U+10FFFF) to out.
void utf8_encode(char32_t cp, std::string &out);

} // namespace tvx
