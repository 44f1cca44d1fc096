#pragma once
// The DOS attribute bits of a file, read and written for File Attributes.
#include <cstdint>
#include <string>

namespace tvx {

// The file's read-only, system, hidden and archive bits; none when they cannot be read.
std::uint8_t file_attributes_of(const std::string &dos_name);

enum class AttributesWrite {
    Unchanged,    // the new set is the current one: nothing written
    Written,      // the file has the new set
    OnlyReadOnly, // the file system took the read-only bit alone
    Failed,       // nothing changed
};
// Gives the file the fresh set where it differs from the current one.
AttributesWrite write_file_attributes(const std::string &dos_name, std::uint8_t current,
                                      std::uint8_t fresh);

} // namespace tvx
