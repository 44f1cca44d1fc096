#pragma once
// The files a session starts from and leaves behind, spelt out byte by byte: notes database
// records and headers, the 133-byte options record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tvx::test {

// A stored note record: the 12-byte name field, a zero byte, the note padded with spaces.
inline std::string note_record(const std::string &field, const std::string &note,
                               int note_size = 16) {
    std::string r = field + std::string(1, '\0') + note;
    r.resize(field.size() + 1 + static_cast<std::size_t>(note_size), ' ');
    return r;
}

inline std::string db_header(int note_size, int sort_order) {
    return {static_cast<char>(note_size), static_cast<char>(sort_order)};
}

// The header most sessions' databases have: NoteSize 16, SortOrder 1.
inline const std::string Header = db_header(16, 1);

// The name fields of alpha.txt, beta.doc and README.
inline const std::string Alpha = "ALPHA   .TXT", Beta = "BETA    .DOC",
                         Readme = std::string("README") + std::string(6, '\0');

// DOS text-mode output: every byte 10 written as 13 10.
inline std::string dos_text(const std::string &data) {
    std::string out;
    for (char c : data) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

inline void put_word(std::string &bytes, int offset, int value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

inline int word_at(const std::string &bytes, int offset) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                     static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

// The colour words in file order: Constant, Border, Text, Messages, Primary, Secondary, each
// background then foreground.
using Colours = std::array<int, 12>;
constexpr Colours DefaultColours = {0, 7, 0, 7, 0, 7, 0, 7, 0, 7, 0, 7};

// The options record as the file holds it (before the text translation): path zero-padded to
// 65 bytes, SortOrder, NoteSize, the colours, 18 printer codes of 32, 0 and 1.
inline std::string options_record(const std::string &path, int sort_order, int note_size,
                                  const Colours &colours = DefaultColours) {
    std::string b(133, '\0');
    b.replace(0, path.size() < 65 ? path.size() : 65, path.substr(0, 65));
    put_word(b, 65, sort_order);
    put_word(b, 67, note_size);
    for (int i = 0; i < 12; ++i)
        put_word(b, 69 + 2 * i, colours[i]);
    for (int i = 0; i < 18; ++i)
        put_word(b, 93 + 2 * i, 32);
    put_word(b, 131, 1);
    return b;
}

// The attribute of a colour pair given as background and foreground.
constexpr std::uint8_t attribute(int background, int foreground) {
    return static_cast<std::uint8_t>(foreground + 16 * background);
}

} // namespace tvx::test
