#pragma once
// The keyboard's decoder over a whole byte string in one go, as if the ESC timeout ran out at
// its end: the key words a terminal's bytes give.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/keyboard.h"

namespace tvx {

inline std::vector<std::uint16_t> decode_keys(const std::string &bytes,
                                              bool linux_console = false) {
    KeyDecoder d;
    d.linux_console = linux_console;
    std::vector<std::uint16_t> out;
    d.feed(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), out);
    d.flush_timeout(out);
    return out;
}

} // namespace tvx
