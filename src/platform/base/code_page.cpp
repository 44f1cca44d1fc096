/*
 * Keeps the tables of the active DOS code page and converts between its bytes, Unicode and UTF-8,
 * with upper case as the page has it. build fills a PageTables through iconv; current holds the
 * one active set, which starts as page 437. set_code_page builds a new set apart and moves it in
 * only when complete, so a failed change leaves the old page in force. code_page_setting works out
 * which page is asked for, from the option, the environment or the user's config file, and does
 * not switch to it.
 */
#include "platform/base/code_page.h"

#include <iconv.h>
#include <locale.h> // NOLINT(modernize-deprecated-headers): newlocale is POSIX's
#include <wctype.h> // NOLINT(modernize-deprecated-headers): towupper_l is POSIX's

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/cp437.h"
#include "platform/base/utf8.h"

namespace tvx {
namespace {

constexpr char32_t Undefined = 0xFFFD;

struct PageTables {
    int page = 437;
    std::array<char32_t, 256> unicode{};
    // A UTF-8 sequence has at most four bytes; the fifth is for the terminator.
    std::array<std::array<char, 5>, 256> utf8{};
    std::vector<std::pair<char32_t, std::uint8_t>> reverse; // sorted by character
    std::array<std::uint8_t, 256> upper{};
};

// One byte of the page through iconv: its character, or Undefined.
char32_t convert_byte(iconv_t cd, std::uint8_t c) {
    char in[1] = {static_cast<char>(c)};
    unsigned char out[16];
    char *inp = in, *outp = reinterpret_cast<char *>(out);
    std::size_t inleft = 1, outleft = sizeof out;
    // Puts the descriptor back in its initial state, so that a byte that failed before cannot
    // affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1) || inleft != 0)
        return Undefined;
    if (sizeof out - outleft != 4) return Undefined; // one byte, one character
    // UTF-32LE has the low byte first: E9 00 00 00 gives 0xE9.
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

locale_t unicode_locale() {
    // Made once and kept for the whole run. When it cannot be had, unicode_upper returns
    // characters from 0x80 up unchanged.
    static locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return l;
}

char32_t unicode_upper(char32_t u) {
    if (u < 0x80) return u >= 'a' && u <= 'z' ? u - 0x20 : u;
    locale_t l = unicode_locale();
    if (!l) return u;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(u), l));
}

// Characters below 0x80 are their own bytes in each page, so the table is searched only for the
// others; -1 means the page has no such character.
int find_reverse(const PageTables &t, char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    // Paired with byte 0, the key sorts before or level with the entries of its character, so the
    // search lands on the lowest byte that has it.
    auto it = std::lower_bound(t.reverse.begin(), t.reverse.end(),
                               std::pair<char32_t, std::uint8_t>{u, 0});
    return it != t.reverse.end() && it->first == u ? it->second : -1;
}

// The tables of a page from the C library, or false when it cannot convert it.
bool build(int page, PageTables &t) {
    const std::string name = "CP" + std::to_string(page);
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's failure is (iconv_t)-1.
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    t.page = page;
    for (int c = 0; c < 256; ++c) {
        auto b = static_cast<std::uint8_t>(c);
        // The control codes show as the PC's glyphs, whatever the page.
        t.unicode[c] = c < 0x20 || c == 0x7F ? cp437_to_unicode(b) : convert_byte(cd, b);
    }
    iconv_close(cd);
    t.reverse.clear();
    for (int c = 0x80; c < 256; ++c)
        if (t.unicode[c] != Undefined) t.reverse.emplace_back(t.unicode[c], c);
    // A plain search from the start, because reverse is not sorted until all entries are in. The
    // loop after it runs over 1 ... 0x1F, then jumps to 0x7F and ends.
    auto has = [&](char32_t u) {
        return std::any_of(t.reverse.begin(), t.reverse.end(),
                           [u](const auto &p) { return p.first == u; });
    };
    // The glyphs of the control codes, where the page has no letter of its own for them.
    for (int c = 1; c < 0x80; c = c == 0x1F ? 0x7F : c + 1)
        if (!has(t.unicode[c])) t.reverse.emplace_back(t.unicode[c], c);
    // Look-alikes a keyboard may send instead: Greek beta and mu for sharp s and micro.
    for (auto [alike, real] : {std::pair<char32_t, char32_t>{0x03B2, 0x00DF}, {0x03BC, 0x00B5}})
        for (int c = 0x80; c < 256; ++c)
            if (t.unicode[c] == real && !has(alike)) t.reverse.emplace_back(alike, c);
    // Must come before the next loop, whose find_reverse calls rely on the order.
    std::sort(t.reverse.begin(), t.reverse.end());
    for (int c = 0; c < 256; ++c) {
        std::string bytes;
        utf8_encode(t.unicode[c], bytes);
        // The zeros written first leave the copied bytes terminated.
        t.utf8[c] = {};
        std::copy(bytes.begin(), bytes.end(), t.utf8[c].begin());
        // In page 437, 0x82 (é) becomes 0x90 (É), while 0xA0 (á) stays, as the page has no Á.
        // Control codes keep their value.
        int up = c < 0x20 || c == 0x7F ? c : find_reverse(t, unicode_upper(t.unicode[c]));
        t.upper[c] = static_cast<std::uint8_t>(up >= 0 ? up : c);
    }
    return true;
}

PageTables &current() {
    static PageTables t = [] {
        PageTables p;
        // When iconv_open fails, build has not touched p, so its page number is still 437. In the
        // tables filled here, only a to z have an upper case.
        if (!build(437, p)) {
            // Without the C library's tables: the PC's own character set.
            for (int c = 0; c < 256; ++c) {
                auto b = static_cast<std::uint8_t>(c);
                p.unicode[c] = cp437_to_unicode(b);
                std::string bytes = cp437_utf8(b);
                std::copy(bytes.begin(), bytes.end(), p.utf8[c].begin());
                p.upper[c] = static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
            }
        }
        return p;
    }();
    return t;
}

std::string trim(const std::string &s) {
    std::size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// "852", "cp852", "IBM852": the page, or 0.
int page_of(const std::string &value) {
    std::string v = trim(value), digits = v;
    for (const char *prefix : {"cp", "ibm"}) {
        std::string p = prefix;
        // The length test gives std::equal enough characters to compare and makes sure something
        // follows the prefix. The prefixes are in lower case, and the value's letters are folded
        // to match.
        if (v.size() > p.size() && std::equal(p.begin(), p.end(), v.begin(), [](char a, char b) {
                return a == (b >= 'A' && b <= 'Z' ? b + 0x20 : b);
            }))
            digits = v.substr(p.size());
    }
    // Four digits at most keep the number well within int. Leading zeros are accepted, so 0437
    // also means 437.
    if (digits.empty() || digits.size() > 4 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int page = static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
    const auto &known = known_code_pages();
    return std::find(known.begin(), known.end(), page) != known.end() ? page : 0;
}

// The value of the file's last "codepage" line, or false when it has none.
bool file_value(const std::string &path, std::string &value) {
    // A file that cannot be opened yields no lines, so it counts as having no value.
    std::ifstream in(path);
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        std::string t = trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        std::size_t eq = t.find('=');
        // The key must match exactly, in lower case, once the blanks around it are gone.
        if (eq == std::string::npos || trim(t.substr(0, eq)) != "codepage") continue;
        value = trim(t.substr(eq + 1));
        // Reading goes on, so a later line replaces this value. A line with nothing after the
        // equals sign counts as found, with an empty value.
        found = true;
    }
    return found;
}

} // namespace

const std::vector<int> &known_code_pages() {
    static const std::vector<int> pages = {437, 737, 775, 850, 852, 855, 857,
                                           858, 860, 861, 862, 863, 865, 866};
    return pages;
}

std::string known_code_pages_text() {
    std::string text;
    for (int page : known_code_pages())
        text += (text.empty() ? "" : ", ") + std::to_string(page);
    return text;
}

bool set_code_page(int page) {
    if (page == current().page) return true;
    const auto &known = known_code_pages();
    if (std::find(known.begin(), known.end(), page) == known.end()) return false;
    PageTables t;
    if (!build(page, t)) return false;
    current() = std::move(t);
    return true;
}

int code_page() {
    return current().page;
}

char32_t page_to_unicode(std::uint8_t c) {
    return current().unicode[c];
}

const char *page_utf8(std::uint8_t c) {
    // The pointer leads into the active tables: after set_code_page switches pages, it shows the
    // new page's text for c.
    return current().utf8[c].data();
}

int unicode_to_page(char32_t u) {
    return find_reverse(current(), u);
}

std::string host_to_page(const std::string &host) {
    return host_to_bytes(host, unicode_to_page);
}

Cp437Fallback page_fallback(std::uint8_t c) {
    if (c < 0x80) return cp437_fallback(c);
    // Goes through Unicode to the 437 byte of the same character and takes that byte's fallback; a
    // character 437 lacks shows as a question mark.
    int pc = unicode_to_cp437(page_to_unicode(c));
    return pc >= 0 ? cp437_fallback(static_cast<std::uint8_t>(pc)) : Cp437Fallback{'?', false};
}

std::uint8_t page_upper(std::uint8_t c) {
    return current().upper[c];
}

std::string page_upper(const std::string &bytes) {
    std::string out = bytes;
    for (char &c : out)
        c = static_cast<char>(page_upper(static_cast<std::uint8_t>(c)));
    return out;
}

std::string user_config_path() {
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty or relative value is passed over, and the path is built from HOME instead.
    if (xdg && *xdg == '/') return std::string(xdg) + "/tamrovex/config";
    const char *home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/tamrovex/config";
}

CodePageSetting code_page_setting(const char *option) {
    CodePageSetting s;
    std::string value;
    // The first source that gives a value decides, even if its page turns out to be unknown; the
    // later ones are then not tried. An empty option counts as given, while an empty environment
    // variable is skipped.
    if (option) {
        s.source = "--codepage";
        value = option;
    } else if (const char *env = std::getenv("TAMROVEX_CODEPAGE"); env && *env) {
        s.source = "TAMROVEX_CODEPAGE";
        value = env;
    } else if (std::string path = user_config_path(); file_value(path, value)) {
        s.source = path;
    } else {
        return s;
    }
    s.value = value;
    // For an unknown page, s.page keeps its default and s.known turns false; s.value and s.source
    // still tell what was asked for and where.
    if (int page = page_of(value); page != 0)
        s.page = page;
    else
        s.known = false;
    return s;
}

void code_page_reset() {
    set_code_page(437);
}

} // namespace tvx
