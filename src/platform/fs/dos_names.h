#pragma once
// DOS 8.3 names of host names: valid names kept, the others mangled as Samba does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/packed_key.h"

namespace tvx {

constexpr int DosNameSize = 13;                // "ABCDEFGH.XYZ" and its zero byte
constexpr int PackedNameSize = PackedKeyBytes; // dos_pack_name

// The DOS name of one host name without regard to the rest of the directory: the name itself
// upper-cased when it is a valid 8.3 name, else its hash2 mangled name.
std::string dos_name_for(const std::string &host_name);
// The same into name (zero-terminated); no allocation for an ASCII host name.
void dos_name_into(const char *host_name, std::size_t n, char name[DosNameSize]);
// The mangled (hash2) name; keep_case hashes the name as it is (the collision rule).
std::string dos_mangle(const std::string &host_name, bool keep_case);
bool dos_is_valid_83(const std::string &host_name);
// The DOS names of a directory's host names, given in directory order, with the collision
// rule: the name that already equals its DOS name keeps it, else the first in directory order
// (the file a Samba client reaches by that name); the others are hashed with their case kept
// and the last digit stepped until the name is free.
std::vector<std::string> dos_names_for_directory(const std::vector<std::string> &sorted_names);

// A DOS name packed in 12 bytes that compare, as unsigned bytes, in the order the list sorts
// names: the base name, padded to 8 with spaces when an extension follows and with zero bytes
// when none does, a full stop in byte 8 before an extension, the extension padded with zero
// bytes. "AB.X" is A, B, six spaces, '.', X, 0, 0; "README" is README and six zero bytes.
void dos_pack_name(const char *dos_name, std::uint8_t packed[PackedNameSize]);

// dos_names_for_directory over flat arrays: host name i at pool + offsets[i], in directory
// order.
// order[k] gets the index of the k-th DOS name in packed order; renamed the names the
// collision rule gave, by index (every other file has its dos_name_for name); packed, when
// given, the k-th packed name (dos_pack_name) at packed + k * PackedNameSize, so that no one
// names the files a second time. False when the memory for it could not be had.
struct DosRenamed {
    std::uint32_t index;
    char name[DosNameSize];
};
bool dos_name_directory(const char *pool, const std::uint32_t *offsets, std::size_t count,
                        std::uint32_t *order, std::vector<DosRenamed> &renamed,
                        std::uint8_t *packed = nullptr);

} // namespace tvx
