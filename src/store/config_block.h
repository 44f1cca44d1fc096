#pragma once
// The options record, byte for byte as it stands in "TAMRO###.CFG": the model's record of the
// options in force. store/config_file reads and writes the file; the colour editor above changes
// it, and every box is drawn in its colours.
#include <cstdint>

#include "store/colour_pair.h"

namespace tvx {

constexpr int ConfigBlockSize = 133;
constexpr int ConfigPathSize = 65;
constexpr int PrinterCodeCount = 18;
constexpr std::int16_t NoPrinterCode = 32; // a PrinterCodes entry that sends nothing
constexpr int DefaultNoteSize = 16;
constexpr int MaxNoteSize = 255;
// The SortOrder codes (low byte). Any other code sorts by the full name as 1 does; the report
// calls 0 unsorted.
constexpr int SortUnsorted = 0, SortFullName = 1, SortNameOnly = 2, SortExtension = 3;

struct ConfigBlock {
    char ConfigPath[ConfigPathSize] = {};             // offset 0
    std::int16_t SortOrder = SortFullName;            // 65
    std::int16_t NoteSize = DefaultNoteSize;          // 67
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

// The six colour pairs in file order (each stored background word, then foreground word).
constexpr int ColourPairCount = 6;
constexpr ColourPair ConfigBlock::*ColourPairs[ColourPairCount] = {
    &ConfigBlock::ConstantColor,      &ConfigBlock::BorderColor,
    &ConfigBlock::TextColor,          &ConfigBlock::MessagesColor,
    &ConfigBlock::PrimaryWindowColor, &ConfigBlock::SecondaryWindowColor};

// The one ConfigBlock of the run; nullptr until start-up has read or built it.
extern ConfigBlock *Config;

} // namespace tvx
