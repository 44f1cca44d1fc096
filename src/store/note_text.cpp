/*
 * Converts between note bytes in the notes' code page and UTF-8, and makes names, messages and
 * notes printable on one line. Going out, trailing blanks are dropped first and each remaining
 * byte is mapped by page_utf8. Coming in, text is decoded one character at a time and either
 * refused at the first one that does not fit or given a substitute. The resulting bytes are meant
 * to pass through fit_note, which reports a loss, since set_record_note cuts silently.
 */
#include "store/note_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/code_page.h"
#include "platform/base/utf8.h"
#include "platform/fs/dos_listing.h"
#include "store/file_table.h"

namespace tvx {
namespace {

bool blank(std::uint8_t c) {
    return c == ' ' || c == 0;
}

void escape_byte(unsigned char c, std::string &out) {
    switch (c) {
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\\': out += "\\\\"; break;
    default: {
        // Room for a backslash, x, two digits and the closing NUL.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    }
}

// Takes a decoded code point, not a byte: 80h to 9Fh also occur as continuation bytes inside
// ordinary UTF-8 characters.
bool is_control(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

} // namespace

bool note_is_blank(const std::uint8_t *note, int size) {
    // Eight bytes at a time: a byte is blank (a space or 0) when it has no bit but 0x20 set.
    int k = 0;
    for (; k + 8 <= size; k += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, note + k, 8);
        if (w & ~0x2020202020202020ull) return false;
    }
    // The last size % 8 bytes, which an eight-byte load would read past the end of the note.
    for (; k < size; ++k)
        if (!blank(note[k])) return false;
    return true;
}

int note_length(const std::uint8_t *note, int size) {
    int n = size;
    // Stops at the last byte that is not blank, so blanks inside the note stay; a wholly blank
    // note gives 0.
    while (n > 0 && blank(note[n - 1]))
        --n;
    return n;
}

std::string note_bytes(const std::uint8_t *note, int size) {
    return std::string(reinterpret_cast<const char *>(note),
                       static_cast<std::size_t>(note_length(note, size)));
}

std::string note_to_utf8(const std::uint8_t *note, int size) {
    std::string out;
    for (unsigned char c : note_bytes(note, size))
        out += page_utf8(c);
    return out;
}

namespace {

std::string escape(const std::string &text, bool backslash) {
    std::string out;
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        int len = utf8_decode(s + i, text.size() - i, cp);
        if (len <= 0) {
            // Only one byte is passed over, so that decoding can pick up again at the next one and
            // the loop moves on.
            escape_byte(s[i++], out);
            continue;
        }
        if (is_control(cp) || (backslash && cp == '\\')) {
            // Every byte of the character is escaped on its own: U+0085, stored as C2 85, comes
            // out as \xc2\x85.
            for (int k = 0; k < len; ++k)
                escape_byte(s[i + k], out);
        } else {
            out.append(text, i, static_cast<std::size_t>(len));
        }
        i += static_cast<std::size_t>(len);
    }
    return out;
}

} // namespace

std::string escape_name(const std::string &host_name) {
    return escape(host_name, true);
}

std::string escape_message(const std::string &text) {
    return escape(text, false);
}

bool is_plain_text(const std::string &text) {
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        int len = utf8_decode(s + i, text.size() - i, cp);
        if (len <= 0 || is_control(cp)) return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

std::string escape_note(const std::uint8_t *note, int size) {
    std::string out;
    for (unsigned char c : note_bytes(note, size)) {
        // The test is on the code page's byte, before conversion; bytes from 7Fh up go through
        // page_utf8 like letters.
        if (c < 0x20 || c == '\\')
            escape_byte(c, out);
        else
            out += page_utf8(c);
    }
    return out;
}

int utf8_to_note(const std::string &text, std::string &out, char32_t &lacking,
                 bool controls_as_spaces) {
    out.clear();
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        int len = utf8_decode(s + i, text.size() - i, cp);
        if (len <= 0) {
            // On either refusal, out holds what was converted before the offending character;
            // lacking is written only then.
            lacking = static_cast<char32_t>(-1);
            return 1;
        }
        i += static_cast<std::size_t>(len);
        // A control character is never looked up in the code page, so it is refused even if the
        // page could map it.
        int c = is_control(cp) ? -1 : unicode_to_page(cp);
        if (c < 0 && controls_as_spaces && is_control(cp)) c = ' ';
        if (c < 0) {
            lacking = cp;
            return 1;
        }
        out += static_cast<char>(c);
    }
    return 0;
}

std::string utf8_to_note_lenient(const std::string &text) {
    std::string out;
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        int len = utf8_decode(s + i, text.size() - i, cp);
        int c = len <= 0 ? '?' : is_control(cp) ? ' ' : unicode_to_page(cp);
        out += c < 0 ? '?' : static_cast<char>(c);
        // A byte that does not decode gives one '?' and a step of one, so the loop ends on any
        // input.
        i += len > 0 ? static_cast<std::size_t>(len) : 1;
    }
    return out;
}

bool fit_note(std::string &note, int size) {
    // Blanks go before the length is compared, so losing them is no loss: 45 bytes ending in 5
    // spaces fit a size of 40 and give false. The string may come back shorter even then.
    while (!note.empty() && blank(static_cast<std::uint8_t>(note.back())))
        note.pop_back();
    if (note.size() <= static_cast<std::size_t>(size)) return false;
    note.resize(static_cast<std::size_t>(size));
    return true;
}

std::string unicode_name(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

std::string record_host_name(std::size_t i) {
    return dos_resolve(name_field_to_dos(Files.record(i)));
}

void set_record_note(std::size_t i, const std::string &note) {
    std::size_t size = static_cast<std::size_t>(Files.NoteSize);
    // The whole field is blanked first, or a shorter note would leave the tail of the previous one
    // behind it.
    std::memset(Files.note(i), ' ', size);
    std::memcpy(Files.note(i), note.data(), note.size() < size ? note.size() : size);
}

} // namespace tvx
