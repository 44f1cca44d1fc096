// The current directory, disk figures, the volume label and the DOS packing of times.
#include "platform/fs/dos_disks.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/fs/dosfs_internal.h"

namespace tvx {

using dosfs::report_errno;
using dosfs::resolve_directory;

namespace {

// Answers for the process's one working directory and packs host times into DOS words. The
// directory calls read or move that shared directory, and the disk figures describe whichever file
// system it is on at the moment. dos_pack_time settles years outside 1980 to 2107 itself, so
// pack_fields only gets years that fit its seven bits.
void pack_fields(const struct tm &tm, std::uint16_t &date, std::uint16_t &time) {
    // A leap second (60) would pack as 30, past the DOS limit of 29 two-second units.
    int sec = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    // tm_mon counts from 0, DOS months from 1: 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 0x586F.
    date = static_cast<std::uint16_t>((tm.tm_year + 1900 - 1980) << 9 | (tm.tm_mon + 1) << 5 |
                                      tm.tm_mday);
    time = static_cast<std::uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | sec / 2);
}

} // namespace

int dos_get_current_directory(std::string &out) {
    std::vector<char> buf(PATH_MAX);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) {
            out = buf.data();
            return 0;
        }
        // ERANGE means only that the path outgrew the buffer, so it is doubled and asked again.
        if (errno != ERANGE) {
            report_errno();
            return 1;
        }
        buf.resize(buf.size() * 2);
    }
}

int dos_change_directory(const std::string &path) {
    if (path.empty()) return 1;
    bool ok;
    std::string dir = resolve_directory(path, ok);
    if (!ok) return 1;
    if (chdir(dir.c_str()) != 0) {
        report_errno();
        return 1;
    }
    return 0;
}

int dos_set_current_directory(const std::string &absolute_path) {
    return chdir(absolute_path.c_str()) == 0 ? 0 : 1;
}

int dos_disk_free(DosDiskFree &out) {
    struct statvfs vfs {};
    if (statvfs(".", &vfs) != 0) {
        report_errno();
        return 1;
    }
    std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    out.total_bytes = static_cast<std::uint64_t>(vfs.f_blocks) * unit;
    // f_bavail leaves out the blocks reserved for root.
    out.free_bytes = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
    // A 4096-byte unit becomes 8 sectors of 512; a unit under 512 is its own sector, one per
    // cluster.
    out.bytes_per_sector = unit >= 512 ? 512 : static_cast<std::uint32_t>(unit);
    out.sectors_per_cluster = static_cast<std::uint32_t>(unit / out.bytes_per_sector);
    out.total_clusters = vfs.f_blocks;
    out.free_clusters = vfs.f_bavail;
    return 0;
}

void dos_pack_time(long long unix_seconds, std::uint16_t &date, std::uint16_t &time) {
    time_t t = static_cast<time_t>(unix_seconds);
    struct tm tm {};
    if (!localtime_r(&t, &tm) || tm.tm_year + 1900 < 1980) {
        date = 1 << 5 | 1; // 1 January 1980, 00:00:00
        time = 0;
        return;
    }
    if (tm.tm_year + 1900 > 2107) {
        date = 127 << 9 | 12 << 5 | 31;
        time = 23 << 11 | 59 << 5 | 29;
        return;
    }
    pack_fields(tm, date, time);
}

} // namespace tvx
