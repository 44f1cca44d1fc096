#pragma once
// The code page the notes are kept in (437 unless the user chose another): its characters, built
// once from the C library's iconv tables, for what is typed, shown, stored and printed. The
// program's own frames, shades and arrows stay code page 437's (platform/base/cp437.h).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/cp437.h"

namespace tvx {

// The pages the notes may be kept in, lowest first, and the same as "437, 737, ..., 866".
const std::vector<int> &known_code_pages();
std::string known_code_pages_text();
// Makes page the notes' code page. False, and nothing changed, when it is not one of the known
// pages or the C library cannot convert it.
bool set_code_page(int page);
int code_page();

// The Unicode character note byte c stands for: 0x00-0x1F and 0x7F show code page 437's glyphs
// (as in every page), a byte the page leaves undefined is U+FFFD.
char32_t page_to_unicode(std::uint8_t c);
// Its UTF-8 bytes, NUL-terminated.
const char *page_utf8(std::uint8_t c);
// The byte of a Unicode character in the page, or -1 when the page lacks it. U+0000-U+007F give
// themselves.
int unicode_to_page(char32_t u);
// Host text (UTF-8, possibly invalid) in the page: what it lacks and invalid bytes become '?'.
std::string host_to_page(const std::string &host);
// What a terminal without UTF-8 shows for note byte c.
Cp437Fallback page_fallback(std::uint8_t c);
// The upper case of a letter of the page (Unicode's simple upper case where the page has it),
// any other byte as it is; and a text of note bytes upper-cased so.
std::uint8_t page_upper(std::uint8_t c);
std::string page_upper(const std::string &bytes);

// Where the page comes from: --codepage over TAMROVEX_CODEPAGE over the line "codepage = N" of
// $XDG_CONFIG_HOME/tamrovex/config (else ~/.config/tamrovex/config), else 437.
struct CodePageSetting {
    int page = 437;
    std::string source; // "--codepage", "TAMROVEX_CODEPAGE", the file's path, or "" (default)
    bool known = true;  // false when the value given names no known page (page is then 437)
    std::string value;  // the value given
};
// option is the value of --codepage, or nullptr.
CodePageSetting code_page_setting(const char *option);
// The user's configuration file.
std::string user_config_path();

// Back to code page 437.
void code_page_reset();

} // namespace tvx
