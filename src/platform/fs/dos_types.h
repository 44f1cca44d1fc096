#pragma once
// Data-only: the records and bits the DOS file services share.
#include <cstdint>
#include <string>

namespace tvx {

// Attribute bits.
constexpr std::uint8_t DosReadOnly = 0x01, DosHidden = 0x02, DosSystem = 0x04, DosArchive = 0x20;

struct DosEntry {
    char name[13];         // DOS name, upper case, zero-terminated: "README.TXT", "LO7JQ0~4.TXT"
    std::string host_name; // the name on disk
    std::uint8_t attributes = 0;
    std::uint16_t time = 0; // DOS packing: hours << 11 | minutes << 5 | seconds / 2
    std::uint16_t date = 0; // DOS packing: (year - 1980) << 9 | month << 5 | day
    std::uint64_t size = 0;
};

} // namespace tvx
