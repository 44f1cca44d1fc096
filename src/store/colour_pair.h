#pragma once
// A foreground and background colour, as the options record stores them and every drawing call
// takes them.
#include <cstdint>

namespace tvx {

struct ColourPair {
    std::int16_t background = 0;
    std::int16_t foreground = 7;
};

} // namespace tvx
