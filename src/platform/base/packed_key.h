#pragma once
// The packed name key: up to twelve bytes of a name (a packed DOS name, a name field, a part of
// one) as two integers that compare as the bytes do, unsigned, with the place of whose key it
// is beside them. Every sort and search of names by their bytes goes through it.
#include <cstdint>

namespace tvx {

constexpr int PackedKeyBytes = 12;

struct PackedKey {
    std::uint64_t high;  // bytes 0-7, the first the most significant
    std::uint32_t low;   // bytes 8-11
    std::uint32_t place; // the index of the record or name the key is of

    // The first length bytes (0 to 12) from bytes; the rest of the key is zero bytes.
    static PackedKey of(const std::uint8_t *bytes, int length, std::uint32_t place) {
        PackedKey key{0, 0, place};
        for (int k = 0; k < 8; ++k)
            key.high = key.high << 8 | (k < length ? bytes[k] : 0);
        for (int k = 8; k < PackedKeyBytes; ++k)
            key.low = key.low << 8 | (k < length ? bytes[k] : 0);
        return key;
    }
    // Byte depth (0-11) of the key.
    unsigned byte(int depth) const {
        return depth < 8 ? static_cast<unsigned>(high >> (56 - 8 * depth)) & 0xFF
                         : static_cast<unsigned>(low >> (24 - 8 * (depth - 8))) & 0xFF;
    }
};

inline bool same_bytes(const PackedKey &a, const PackedKey &b) {
    return a.high == b.high && a.low == b.low;
}

// Function objects, so that the sorts and searches inline them.
constexpr auto bytes_less = [](const PackedKey &a, const PackedKey &b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
};
// The order of the bytes, and of two keys with the same bytes the lower place first: distinct
// for every place, so that an unstable sort of the keys is a stable sort of what they are of.
constexpr auto bytes_then_place_less = [](const PackedKey &a, const PackedKey &b) {
    return !same_bytes(a, b) ? bytes_less(a, b) : a.place < b.place;
};

} // namespace tvx
