#pragma once
// The options record, byte for byte as it stands in "TAMRO###.CFG".
#include <cstdint>

#include "screen/colour_pair.h"

namespace tvx {

constexpr int ConfigBlockSize = 133;
constexpr int ConfigPathSize = 65;
constexpr int PrinterCodeCount = 18;

struct ConfigBlock {
    char ConfigPath[ConfigPathSize] = {};             // offset 0
    std::int16_t SortOrder = 1;                       // 65
    std::int16_t NoteSize = 16;                       // 67
    ColourPair ConstantColor;                         // 69
    ColourPair BorderColor;                           // 73
    ColourPair TextColor;                             // 77
    ColourPair MessagesColor;                         // 81
    ColourPair PrimaryWindowColor;                    // 85
    ColourPair SecondaryWindowColor;                  // 89
    std::int16_t PrinterCodes[PrinterCodeCount] = {}; // 93
    std::int16_t Reserved129 = 0;                     // 129
    std::int16_t Reserved131 = 1;                     // 131
};

// The 133 data bytes of a block, little-endian words.
void config_to_bytes(const ConfigBlock &block, std::uint8_t out[ConfigBlockSize]);
void config_from_bytes(const std::uint8_t in[ConfigBlockSize], ConfigBlock &block);

// The one ConfigBlock of the run; nullptr until start-up has read or built it.
extern ConfigBlock *Config;

} // namespace tvx
