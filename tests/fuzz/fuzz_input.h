#pragma once
// What the fuzz targets share: a reader that takes a fuzzer's bytes apart field by field (an
// input that runs out reads as zeros), and the check that makes a broken rule a crash.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tvx::fuzz {

struct Input {
    const std::uint8_t *data;
    std::size_t size;

    bool empty() const { return size == 0; }
    std::uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    // Up to limit bytes: as many as the next byte says.
    std::string text(std::size_t limit) {
        std::size_t n = byte() % (limit + 1);
        if (n > size) n = size;
        std::string s(reinterpret_cast<const char *>(data), n);
        data += n;
        size -= n;
        return s;
    }
};

// A rule the code under test must keep.
inline void check(bool kept) {
    if (!kept) __builtin_trap();
}

} // namespace tvx::fuzz
