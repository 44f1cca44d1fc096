#pragma once
// ASCII case, independent of the locale: DOS names and keys fold only a-z.
#include <cstddef>
#include <string>

namespace tvx {

inline char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string ascii_upper(std::string s) {
    for (char &c : s)
        c = ascii_upper(c);
    return s;
}

inline bool equal_ignoring_case(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

} // namespace tvx
