// DOS attributes of host files: the owner write bit, dot names and Samba's user.DOSATTRIB.
#include "platform/fs/dos_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/base/critical.h"
#include "platform/fs/dos_listing.h"
#include "platform/fs/dosfs_internal.h"

namespace tvx {

using dosfs::AttributeMask;
using dosfs::attributes_of;
using dosfs::DosAttribName;
using dosfs::report_errno;

namespace {

std::uint32_t le32(const unsigned char *p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Samba's user.DOSATTRIB: "0x%x" text (with or without NUL), or that text followed by the
// binary versions 1-5 (version word, union level word, then the info record).
int parse_dosattrib(const unsigned char *p, std::size_t n) {
    std::size_t len = 0;
    while (len < n && p[len])
        ++len;
    int text_attr = -1;
    {
        std::string text(reinterpret_cast<const char *>(p), len);
        std::size_t k = 0;
        if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) k = 2;
        unsigned long v = 0;
        bool digits = false;
        for (; k < text.size(); ++k) {
            char c = text[k];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) break;
            v = (v << 4 | d) & 0xFFFFFFFFul;
            digits = true;
        }
        if (digits) text_attr = static_cast<int>(v & 0xFF);
    }
    std::size_t off = len + 1;
    off = (off + 1) & ~std::size_t(1);
    if (off + 4 > n) return text_attr;
    unsigned version = p[off] | p[off + 1] << 8;
    unsigned level = p[off + 2] | p[off + 3] << 8;
    off = (off + 4 + 3) & ~std::size_t(3);
    if (level != version) return text_attr;
    std::size_t at;
    switch (version) {
    case 1: at = off; break;
    case 2: at = off + 4; break; // NOLINT(bugprone-branch-clone): 3 to 5 have the flags too
    case 3:
    case 4:
    case 5:
        // The valid flags come first; like Samba, take the attribute word whatever they say.
        at = off + 4;
        break;
    default: return text_attr;
    }
    if (at + 4 > n) return text_attr;
    return static_cast<int>(le32(p + at) & 0xFF);
}

// The attribute bits of the extended attribute, or -1 when there is none.
int read_dosattrib(const std::string &path) {
    unsigned char buf[256];
    ssize_t n = getxattr(path.c_str(), DosAttribName, buf, sizeof buf);
    if (n < 0) return -1;
    return parse_dosattrib(buf, static_cast<std::size_t>(n));
}

bool is_dot_name(const std::string &path) {
    std::size_t slash = path.find_last_of('/');
    return path[slash == std::string::npos ? 0 : slash + 1] == '.';
}

} // namespace

std::uint8_t dosfs::attributes_of(const std::string &path, const struct stat &st) {
    // Samba's record alone, as Samba reads it: a Samba client that cleared R is obeyed even
    // where the write bits are still clear.
    int x = read_dosattrib(path);
    if (x >= 0) return static_cast<std::uint8_t>(x) & AttributeMask;
    std::uint8_t a = 0;
    if (!(st.st_mode & S_IWUSR)) a |= DosReadOnly;
    if (is_dot_name(path)) a |= DosHidden;
    return a;
}

bool dosfs::is_read_only(const std::string &path, const struct stat &st) {
    return attributes_of(path, st) & DosReadOnly;
}

int dos_get_attributes(const std::string &dos_name, std::uint8_t &attributes) {
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) {
        report_errno();
        return 1;
    }
    attributes = attributes_of(host, st);
    return 0;
}

int dos_set_attributes(const std::string &dos_name, std::uint8_t attributes) {
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) {
        report_errno();
        return 1;
    }
    if (S_ISDIR(st.st_mode)) return 1;
    attributes &= AttributeMask;
    mode_t old_mode = st.st_mode & 07777;
    mode_t new_mode = attributes & DosReadOnly ? old_mode & ~mode_t(0222) : old_mode | S_IWUSR;
    // Clearing read-only gives the write bit back first (a user may not set the extended
    // attribute of a file without it); setting it takes the bits last.
    bool early = !(attributes & DosReadOnly) && new_mode != old_mode;
    if (early && chmod(host.c_str(), new_mode) != 0) {
        report_errno();
        return 1;
    }
    char text[16];
    int len = std::snprintf(text, sizeof text, "0x%x", attributes);
    bool kept = true;
    if (setxattr(host.c_str(), DosAttribName, text, static_cast<std::size_t>(len), 0) != 0) {
        int e = errno;
        if (e != ENOTSUP && e != EOPNOTSUPP) {
            if (early) chmod(host.c_str(), old_mode);
            critical_check_errno(e);
            errno = e;
            return 1;
        }
        // No extended attributes on this file system: the write bits and a dot name are all a
        // file has here. The read-only bit is still applied; the rest is reported as not kept.
        std::uint8_t here = attributes & DosReadOnly;
        if (is_dot_name(host)) here |= DosHidden;
        kept = here == attributes;
    }
    if (!early && new_mode != old_mode && chmod(host.c_str(), new_mode) != 0) {
        report_errno();
        return 1;
    }
    return kept ? 0 : -1;
}

} // namespace tvx
