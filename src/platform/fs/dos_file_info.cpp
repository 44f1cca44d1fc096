// One file's directory entry by name, and the volume label from the label links.
#include "platform/fs/dos_file_info.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/host_seam.h"
#include "platform/fs/dos_disks.h"
#include "platform/fs/dos_listing.h"
#include "platform/fs/dosfs_internal.h"

namespace tvx {

using dosfs::attributes_of;
using dosfs::report_errno;

namespace {

// Looks files up with stat on the host path from dos_resolve, so a symbolic link yields its
// target's size and times. dos_find_file takes regular files only and reports a failed stat, while
// the two time calls accept whatever stat finds and fail quietly. dos_disk_label works backwards,
// from the current directory's device number to the link leading to that device, whose name
// decode_label turns into text.
const char *const SystemLabelDirectory = "/dev/disk/by-label";

// udev writes the characters it cannot keep in a link name as "\xNN".
std::string decode_label(const std::string &s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // All four characters must be there, so a cut-off or malformed escape is copied as it
        // stands; "My\x20Disk" becomes "My Disk".
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
            out += static_cast<char>(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
            // The loop's own step passes the fourth character.
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

int dos_find_file(const std::string &dos_name, DosEntry &out) {
    if (dos_name.empty()) return 1;
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) {
        report_errno();
        return 1;
    }
    // A directory or device is a plain 1, with no error reported, since stat itself succeeded.
    if (!S_ISREG(st.st_mode)) return 1;
    // The caller's spelling, cut to fit the fixed array; host_name keeps the whole path.
    std::snprintf(out.name, sizeof out.name, "%s", dos_name.c_str());
    out.host_name = host;
    out.attributes = attributes_of(host, st);
    out.size = static_cast<std::uint64_t>(st.st_size);
    dos_pack_time(st.st_mtime, out.date, out.time);
    return 0;
}

int dos_modified_time(const std::string &dos_name, long long &nanoseconds) {
    struct stat st {};
    if (stat(dos_resolve(dos_name).c_str(), &st) != 0) return 1;
    nanoseconds = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return 0;
}

int dos_changed_time(const std::string &dos_name, long long &nanoseconds) {
    struct stat st {};
    if (stat(dos_resolve(dos_name).c_str(), &st) != 0) return 1;
    nanoseconds = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return 0;
}

std::string dos_disk_label() {
    struct stat here {};
    if (stat(".", &here) != 0) return "";
    const char *given = seam::label_directory();
    std::string dir = given ? given : SystemLabelDirectory;
    DIR *d = opendir(dir.c_str());
    if (!d) return "";
    std::string label;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        // stat follows the link to the device node; a dangling link is skipped.
        if (stat((dir + "/" + name).c_str(), &st) != 0) continue;
        // st_rdev is the device the node stands for, st_dev the one holding the directory; a file
        // system without a block device, such as tmpfs, matches nothing and gives "".
        if (S_ISBLK(st.st_mode) && st.st_rdev == here.st_dev) {
            label = decode_label(name);
            break;
        }
    }
    closedir(d);
    return label;
}

} // namespace tvx
