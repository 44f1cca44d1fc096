/*
 * Converts between code page 437 bytes, Unicode and the characters a terminal without UTF-8 can
 * show. The constant arrays serve the forward direction, and a Tables object derived from them
 * through cp437_to_unicode holds ready UTF-8 strings and a sorted list for the way back. Host text
 * runs through one decoding loop, host_to_bytes, which takes the character mapping as a function
 * pointer, so other pages can share it.
 */
#include "platform/base/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/utf8.h"

namespace tvx {
namespace {

// Codes 0x00-0x1F and 0x7F-0xFF; 0x20-0x7E are ASCII.
constexpr char16_t Low[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                              0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                              0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                              0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char16_t High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Stand-ins for terminals without UTF-8 (codes 0x00-0x1F, then 0x80-0xFF).
constexpr char LowAscii[] = " oo*`***#o#mfdd*><|!PS_|^v><L-^v";
constexpr char HighAscii[] = "CueaaaaceeeiiiAA"
                             "EaAooouuyOUcLYPf"
                             "aiounNao?--%%!<>"
                             "aaaxuuukkuxkjjjk"
                             "mvwtqnttmlvwtqnv"
                             "vwwmmllnnjl0####"
                             "aBGpSstTPTOd8fen"
                             "=gzy()/~f~.vn2# ";

bool from_acs(std::uint8_t c) {
    return c == 0x04 || c == 0x9C || (c >= 0xB0 && c <= 0xDB) || c == 0xE3 || c == 0xF1 ||
           c == 0xF2 || c == 0xF3 || c == 0xF8 || c == 0xF9;
}

struct Tables {
    // The longest glyph takes three UTF-8 bytes and the array starts zeroed, so the fourth byte
    // stays the NUL that ends the string.
    std::array<std::array<char, 4>, 256> utf8{};
    std::vector<std::pair<char32_t, std::uint8_t>> reverse; // sorted by character

    Tables() {
        for (int c = 0; c < 256; ++c) {
            std::string bytes;
            utf8_encode(cp437_to_unicode(static_cast<std::uint8_t>(c)), bytes);
            std::copy(bytes.begin(), bytes.end(), utf8[c].begin());
        }
        for (int c = 1; c < 256; ++c) {
            char32_t u = cp437_to_unicode(static_cast<std::uint8_t>(c));
            // ASCII is left out because unicode_to_cp437 answers below 0x80 itself; the glyphs of
            // 0x01-0x1F are in, so U+263A leads back to 0x01.
            if (u >= 0x80) reverse.emplace_back(u, static_cast<std::uint8_t>(c));
        }
        // Look-alikes a keyboard may send instead: Greek beta and mu.
        reverse.emplace_back(0x03B2, 0xE1);
        reverse.emplace_back(0x03BC, 0xE6);
        // The binary search in unicode_to_cp437 needs ascending characters, which neither the code
        // order nor the appended look-alikes give.
        std::sort(reverse.begin(), reverse.end());
    }
};

const Tables &tables() {
    // Built once on the first call, even when several threads arrive together, and constant
    // afterwards, so the pointers cp437_utf8 hands out stay valid.
    static const Tables t;
    return t;
}

} // namespace

char32_t cp437_to_unicode(std::uint8_t c) {
    if (c < 0x20) return Low[c];
    if (c < 0x7F) return c;
    if (c == 0x7F) return 0x2302;
    return High[c - 0x80];
}

const char *cp437_utf8(std::uint8_t c) {
    return tables().utf8[c].data();
}

int unicode_to_cp437(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    const auto &r = tables().reverse;
    // Pairs compare by character first and 0 is the smallest byte, so the search lands on the
    // first entry for u if there is one: U+00E9 finds 0x82.
    auto it = std::lower_bound(r.begin(), r.end(), std::pair<char32_t, std::uint8_t>{u, 0});
    return it != r.end() && it->first == u ? it->second : -1;
}

Cp437Fallback cp437_fallback(std::uint8_t c) {
    if (c < 0x20) return {LowAscii[c], c == 0x04};
    if (c < 0x7F) return {static_cast<char>(c), false};
    if (c == 0x7F) return {'^', false};
    // 0xC4 gives 'q' with acs set, which ACS draws as a horizontal line, while 0x80 gives a plain
    // 'C'.
    return {HighAscii[c - 0x80], from_acs(c)};
}

std::string host_to_bytes(const std::string &host, int (*to_byte)(char32_t)) {
    std::string out;
    out.reserve(host.size());
    const auto *s = reinterpret_cast<const unsigned char *>(host.data());
    std::size_t i = 0;
    while (i < host.size()) {
        char32_t cp = 0;
        int len = utf8_decode(s + i, host.size() - i, cp);
        int c = len > 0 ? to_byte(cp) : -1;
        out += c >= 0 ? static_cast<char>(c) : '?';
        // Where decoding fails, one byte is passed over and the next is tried as a fresh start. A
        // valid character the mapping lacks is skipped whole, so the three bytes of U+20AC become
        // a single '?' in code page 437.
        i += len > 0 ? static_cast<std::size_t>(len) : 1;
    }
    return out;
}

std::string host_to_cp437(const std::string &host) {
    return host_to_bytes(host, unicode_to_cp437);
}

} // namespace tvx
