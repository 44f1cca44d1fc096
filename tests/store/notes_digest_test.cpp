// The digest that tells whether the notes file on disk holds the bytes a save would write: the
// load, the save and the look before a save each hand it the bytes in pieces of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "store/notes_merge.h"

namespace tvx {
namespace {

NotesDigest digest_of(const std::string &s, std::size_t first_piece, std::size_t piece) {
    NotesDigest d;
    const auto *p = reinterpret_cast<const std::uint8_t *>(s.data());
    std::size_t at = std::min(first_piece, s.size());
    d.add(p, at);
    for (; at < s.size(); at += std::min(piece, s.size() - at))
        d.add(p + at, std::min(piece, s.size() - at));
    return d;
}

TEST(NotesDigest, TheSameHoweverTheBytesAreSplitAndNotForOtherBytes) {
    std::string bytes;
    for (int i = 0; i < 53; ++i)
        bytes += static_cast<char>(i * 37 + 11);
    const NotesDigest whole = digest_of(bytes, bytes.size(), 1);
    for (std::size_t first = 0; first <= bytes.size(); ++first)
        for (std::size_t piece : {1, 3, 8, 13})
            EXPECT_EQ(digest_of(bytes, first, piece), whole) << first << " then " << piece;
    std::string other = bytes;
    other[40] ^= 1;
    EXPECT_FALSE(digest_of(other, other.size(), 1) == whole);
    EXPECT_FALSE(digest_of(bytes + '\0', bytes.size() + 1, 1) == whole);
    // Short runs, whose bytes have not made a whole word yet, count in the sum.
    EXPECT_NE(digest_of("a0", 2, 1).sum(), digest_of("b1", 2, 1).sum());
    EXPECT_NE(digest_of("", 0, 1).sum(), digest_of(std::string(1, '\0'), 1, 1).sum());
}

} // namespace
} // namespace tvx
