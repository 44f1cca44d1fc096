// Copies and renames that never lose a file: the hidden file beside the target, the kernel's
// copy with a buffer copy behind it, the no-replace rename with link and unlink behind it.
#include "platform/fs/dos_copy.h"

#include <fcntl.h>
#include <stdio.h> // NOLINT(modernize-deprecated-headers): renameat2, a GNU call
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/host_seam.h"
#include "platform/fs/dos_handles.h"
#include "platform/fs/dos_listing.h"
#include "platform/fs/dosfs_internal.h"

namespace tvx {

using dosfs::add_handle;
using dosfs::fd_of;
using dosfs::join;
using dosfs::report_errno;
using dosfs::resolve_directory;

namespace {

bool same_inode(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A name that never replaces: the kernel's no-replace rename, or on file systems without it a
// second link (which fails on an existing name) and the removal of the first.
int rename_no_replace(const std::string &from, const std::string &to) {
    if (!seam::copy_fallbacks()) {
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
    }
    if (link(from.c_str(), to.c_str()) != 0) return -1;
    if (unlink(from.c_str()) != 0) {
        int e = errno;
        unlink(to.c_str());
        errno = e;
        return -1;
    }
    return 0;
}

// The host path of a typed name: its directory part looked up component by component, its
// final component as given. "" when the directory is not there.
std::string host_path(const std::string &name) {
    std::size_t sep = dos_last_separator(name);
    if (sep == std::string::npos) return name;
    bool ok;
    std::string dir = resolve_directory(name.substr(0, sep + 1), ok);
    if (!ok) return "";
    return join(dir, name.substr(sep + 1));
}

// The mode a copy gets, as cp gives it: an overlaid file keeps its own (and its owner, where
// that may be given), a new one takes the source's permission bits less the umask. The copy is
// the running user's: not given to the owner of another user's directory.
void give_copy_mode(int fd, const std::string &host, int source) {
    struct stat old {};
    if (stat(host.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        } // not allowed: the running user's
        fchmod(fd, old.st_mode & 07777);
        return;
    }
    mode_t mask = umask(0);
    umask(mask);
    struct stat from {};
    const int in = source > 0 ? fd_of(source) : -1;
    const mode_t bits = in >= 0 && fstat(in, &from) == 0 ? from.st_mode & 0777 : 0666;
    fchmod(fd, bits & ~mask);
}

DosCopyStatus copy_through_buffer(int from, int to, void *buffer, std::size_t size) {
    for (;;) {
        long r = dos_read(from, buffer, size);
        if (r < 0) return DosCopyReadFailed;
        if (r == 0) return DosCopyDone;
        long w = dos_write(to, buffer, static_cast<std::size_t>(r));
        if (w < 0) return DosCopyWriteFailed;
        if (w < r) return DosCopyDiskFull;
    }
}

} // namespace

bool dos_same_file(const std::string &a, const std::string &b) {
    struct stat sa {
    }, sb{};
    return stat(dos_resolve(a).c_str(), &sa) == 0 && stat(dos_resolve(b).c_str(), &sb) == 0 &&
           same_inode(sa, sb);
}

int dos_rename_no_replace(const std::string &old_name, const std::string &new_name) {
    std::string from = dos_resolve(old_name);
    struct stat from_st {};
    if (lstat(from.c_str(), &from_st) != 0) {
        report_errno();
        return 1;
    }
    std::string to = host_path(new_name);
    if (to.empty()) return 1;
    struct stat st {};
    if (lstat(to.c_str(), &st) == 0) {
        // The name as given is there: only the file itself may hold it.
        return same_inode(st, from_st) ? 0 : 1;
    }
    // Another spelling the lookup finds is the same name to DOS.
    bool case_change = false;
    if (lstat(dos_resolve(new_name).c_str(), &st) == 0) {
        if (!same_inode(st, from_st)) return 1;
        case_change = true;
    }
    // A file system that folds case sees the old name in the new one: plain rename then.
    if (rename_no_replace(from, to) != 0 &&
        !(case_change && errno == EEXIST && rename(from.c_str(), to.c_str()) == 0)) {
        report_errno();
        return 1;
    }
    return 0;
}

DosCopyStatus dos_copy_contents(int from, int to, void *buffer, std::size_t size) {
    int in = fd_of(from), out = fd_of(to);
    if (in < 0 || out < 0) return DosCopyReadFailed;
    // An injected write error strikes the buffer copy's writes.
    if (seam::copy_fallbacks() || seam::dos_fault(DosFaultWrite, false))
        return copy_through_buffer(from, to, buffer, size);
    constexpr std::size_t Chunk = std::size_t(1) << 30;
    for (;;) {
        ssize_t n = copy_file_range(in, nullptr, out, nullptr, Chunk, 0);
        if (n > 0) continue;
        // 0 is the end of the file, or a file system that cannot say (as /proc gives): the
        // buffer copy goes on from where this one stopped and finds the end itself.
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (errno == ENOSPC || errno == EDQUOT) return DosCopyDiskFull;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
            errno == EBADF)
            break;
        report_errno();
        return DosCopyWriteFailed;
    }
    return copy_through_buffer(from, to, buffer, size);
}

int DosCopyTarget::begin(const std::string &target, int source) {
    abandon();
    std::string host = dos_resolve(target);
    std::size_t slash = host.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : host.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? host : host.substr(slash + 1);
    if (base.empty()) return 1;
    std::string temp = join(dir, ".~" + base.substr(0, 200) + ".XXXXXX");
    std::vector<char> tmpl(temp.begin(), temp.end());
    tmpl.push_back('\0');
    int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        report_errno();
        return 1;
    }
    give_copy_mode(fd, host, source);
    temp_ = tmpl.data();
    target_ = host;
    handle_ = add_handle(fd);
    return 0;
}

int DosCopyTarget::install(bool replace) {
    if (handle_ <= 0) return 1;
    int fd = fd_of(handle_);
    bool ok = !replace || fsync(fd) == 0;
    if (!ok) report_errno();
    ok = dos_close(handle_) == 0 && ok;
    handle_ = -1;
    if (ok) {
        int r =
            replace ? rename(temp_.c_str(), target_.c_str()) : rename_no_replace(temp_, target_);
        ok = r == 0;
        if (!ok) report_errno();
    }
    if (!ok) {
        abandon();
        return 1;
    }
    temp_.clear();
    return 0;
}

void DosCopyTarget::abandon() {
    if (handle_ > 0) dos_close(handle_);
    handle_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

} // namespace tvx
