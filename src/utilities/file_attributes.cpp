/*
 * Reads and sets a file's attribute bits by its DOS name, turning the file system's return codes
 * into a plain value or a result.
 */
#include "utilities/file_attributes.h"

#include <cstdint>
#include <string>

#include "platform/fs/dos_attributes.h"

namespace tvx {

std::uint8_t file_attributes_of(const std::string &dos_name) {
    std::uint8_t bits = 0;
    // A failed read gives 0, the same as a file with no bits set.
    return dos_get_attributes(dos_name, bits) == 0 ? bits : 0;
}

AttributesWrite write_file_attributes(const std::string &dos_name, std::uint8_t current,
                                      std::uint8_t fresh) {
    if (fresh == current) return AttributesWrite::Unchanged;
    switch (dos_set_attributes(dos_name, fresh)) {
    case 0: return AttributesWrite::Written;
    case 1: return AttributesWrite::Failed;
    default: return AttributesWrite::OnlyReadOnly;
    }
}

} // namespace tvx
