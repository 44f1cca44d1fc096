#include "platform/base/text_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace tvx::test {
namespace {

// What a TextDecoder makes of bytes that come a few at a time, into room for a few at a time.
std::string decode_in_pieces(const std::string &file, std::size_t piece, std::size_t room) {
    std::string out;
    TextDecoder decoder;
    std::uint8_t buffer[8];
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(file.data());
    for (std::size_t at = 0; at < file.size(); at += piece) {
        const std::uint8_t *in = bytes + at, *end = bytes + std::min(file.size(), at + piece);
        while (in < end) {
            std::size_t n = decoder.decode(in, end, buffer, room);
            out.append(reinterpret_cast<char *>(buffer), n);
        }
    }
    std::size_t n = decoder.finish(buffer);
    return out.append(reinterpret_cast<char *>(buffer), n);
}

TEST(TextTranslation, EveryTenGetsAThirteenAndReadsBack) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\nb", "a\r\nb"},
        {"\r\n", "\r\r\n"},
        {std::string("\r\x1a\0", 3), std::string("\r\x1a\0", 3)},
        {"\n\n", "\r\n\r\n"},
        {"x\r", "x\r"},
        {"", ""},
        {"a\r\nb\n", "a\r\r\nb\r\n"},
    };
    for (const auto &[data, file] : cases) {
        EXPECT_EQ(text_encode(data), file);
        EXPECT_EQ(text_decode(file), data);
        std::string in_place = file;
        text_decode_in_place(in_place);
        EXPECT_EQ(in_place, data);
        // A 13 at the end of a piece, or of the room, still waits for what follows it.
        for (std::size_t piece : {1, 2, 3})
            for (std::size_t room : {1, 2, 8})
                EXPECT_EQ(decode_in_pieces(file, piece, room), data) << piece << " " << room;
    }
    EXPECT_EQ(text_decode("a\r\r\nb\n"), "a\r\nb\n");
    std::string in_place = "a\r\r\nb\n\r";
    text_decode_in_place(in_place);
    EXPECT_EQ(in_place, "a\r\nb\n\r");
}

} // namespace
} // namespace tvx::test
