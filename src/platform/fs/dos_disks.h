#pragma once
// The current directory, disk figures, the volume label and DOS dates.
#include <cstdint>
#include <string>

namespace tvx {

// The current directory, absolute, as the system gives it. 0 or 1.
int dos_get_current_directory(std::string &out);
// Changes the current directory to a typed path, resolved as dos_resolve_typed does. 0 or 1.
int dos_change_directory(const std::string &path);
// Goes back to a directory dos_get_current_directory gave: the path as it is, no lookup, no
// critical error raised. 0 or 1.
int dos_set_current_directory(const std::string &absolute_path);

struct DosDiskFree {
    std::uint64_t total_bytes = 0, free_bytes = 0;
    std::uint32_t bytes_per_sector = 512, sectors_per_cluster = 1;
    std::uint64_t total_clusters = 0, free_clusters = 0;
};
int dos_disk_free(DosDiskFree &out);

// The DOS packing of a host time (local time; years before 1980 show as 1980).
void dos_pack_time(long long unix_seconds, std::uint16_t &date, std::uint16_t &time);

} // namespace tvx
