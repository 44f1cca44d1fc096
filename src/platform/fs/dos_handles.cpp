// Files by handle and by name: open, create, read, write, the atomic replace, delete, rename,
// and the test hook that makes the next call of a step fail.
#include "platform/fs/dos_handles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/ascii.h"
#include "platform/base/critical.h"
#include "platform/base/host_seam.h"
#include "platform/fs/dos_listing.h"
#include "platform/fs/dos_safety.h"
#include "platform/fs/dosfs_internal.h"

namespace tvx {

namespace dosfs {

int add_handle(int fd) {
    for (std::size_t i = 0; i < Fs.Handles.size(); ++i)
        if (Fs.Handles[i] < 0) {
            Fs.Handles[i] = fd;
            return FirstHandle + static_cast<int>(i);
        }
    Fs.Handles.push_back(fd);
    return FirstHandle + static_cast<int>(Fs.Handles.size()) - 1;
}

int fd_of(int handle) {
    long i = static_cast<long>(handle) - FirstHandle;
    if (i < 0 || i >= static_cast<long>(Fs.Handles.size())) return -1;
    return Fs.Handles[i];
}

} // namespace dosfs

using dosfs::add_handle;
using dosfs::fd_of;
using dosfs::FirstHandle;
using dosfs::Fs;
using dosfs::is_read_only;
using dosfs::report_errno;

namespace {

// Takes the pending injected error of a step (0: none).
int take_injected(DosFaultStep step) {
    return seam::dos_fault(step, true);
}

// Takes a pending injected error for a write of n bytes: how many bytes may go out before it
// strikes (n when none is pending).
std::size_t injected_limit(std::size_t n, int &e) {
    e = take_injected(DosFaultWrite);
    if (!e) return n;
    return e == ENOSPC ? n / 2 : 0;
}

// Writes everything; returns the count written and sets errno when it falls short.
std::size_t write_fully(int fd, const void *data, std::size_t n) {
    int injected;
    std::size_t limit = injected_limit(n, injected);
    const char *p = static_cast<const char *>(data);
    std::size_t done = 0;
    while (done < limit) {
        ssize_t w = write(fd, p + done, limit - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return done;
        }
        if (w == 0) {
            errno = ENOSPC;
            return done;
        }
        done += static_cast<std::size_t>(w);
    }
    if (injected) errno = injected;
    return done;
}

} // namespace

namespace {

constexpr int LeaseWaitMs = 10000, LeaseRetryMs = 20;

// Opens the regular file examined at host (follow: through its link).
int open_host(const std::string &host, DosOpenMode mode, bool follow, const struct stat &st) {
    if (mode != DosReadOnlyMode && is_read_only(host, st)) {
        errno = EACCES;
        return -1;
    }
    int flags = mode == DosReadOnlyMode ? O_RDONLY : mode == DosWriteOnlyMode ? O_WRONLY : O_RDWR;
    int fd = dosfs::open_examined(host, flags, follow, st);
    // A lease (smbd's kernel oplock for a client) refuses the open while its holder is asked to
    // let go; the client flushes and answers within moments, so try again for a while.
    for (int waited = 0;
         fd < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waited < LeaseWaitMs;
         waited += LeaseRetryMs) {
        struct timespec pause = {0, LeaseRetryMs * 1000000L};
        nanosleep(&pause, nullptr);
        fd = dosfs::open_examined(host, flags, follow, st);
    }
    if (fd < 0) {
        // A write-protected disk refuses the writes, not the open: let the caller try reading.
        if (errno != EROFS) report_errno();
        return -1;
    }
    return add_handle(fd);
}

} // namespace

int dos_open(const std::string &dos_name, DosOpenMode mode) {
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) {
        report_errno();
        return -1;
    }
    if (!S_ISREG(st.st_mode)) return -1; // a directory, a device, a FIFO
    return open_host(host, mode, true, st);
}

DosOwnFile dos_own_file(const std::string &dos_name) {
    struct stat st {};
    bool link = false;
    switch (dosfs::examine(dos_resolve(dos_name), st, link)) {
    case dosfs::Found::Missing: return DosOwnMissing;
    case dosfs::Found::Regular: return DosOwnRegular;
    default: return DosOwnRefused;
    }
}

int dos_open_own(const std::string &dos_name, DosOpenMode mode, DosOwnFile *found) {
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    bool link = false;
    dosfs::Found f = dosfs::examine(host, st, link);
    if (found)
        *found = f == dosfs::Found::Missing   ? DosOwnMissing
                 : f == dosfs::Found::Regular ? DosOwnRegular
                                              : DosOwnRefused;
    if (f != dosfs::Found::Regular) return -1;
    return open_host(host, mode, link, st);
}

long dos_read(int handle, void *buffer, std::size_t n) {
    int fd = fd_of(handle);
    if (fd < 0) return -1;
    if (int e = take_injected(DosFaultRead)) {
        errno = e;
        report_errno();
        return -1;
    }
    char *p = static_cast<char *>(buffer);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = read(fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            report_errno();
            return -1;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<long>(done);
}

long dos_write(int handle, const void *buffer, std::size_t n) {
    int fd = fd_of(handle);
    if (fd < 0) return -1;
    std::size_t done = write_fully(fd, buffer, n);
    if (done == n) return static_cast<long>(done);
    if (errno == ENOSPC || errno == EDQUOT) return static_cast<long>(done); // a full disk
    report_errno();
    return -1;
}

int dos_close(int handle) {
    int fd = fd_of(handle);
    if (fd < 0) return 1;
    Fs.Handles[handle - FirstHandle] = -1;
    if (close(fd) != 0 && errno != EINTR) {
        report_errno();
        return 1;
    }
    return 0;
}

long long dos_seek(int handle, long long offset, int whence) {
    int fd = fd_of(handle);
    if (fd < 0) return -1;
    off_t r = lseek(fd, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<long long>(r);
}

int dos_read_all(int handle, std::string &out) {
    out.clear();
    int fd = fd_of(handle);
    if (fd < 0) return 1;
    // Room for the whole file at once: grown as it is read, a large file would take up to
    // twice its room.
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size) + 1);
    char buf[65536];
    for (;;) {
        ssize_t r = read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            report_errno();
            return 1;
        }
        if (r == 0) return 0;
        out.append(buf, static_cast<std::size_t>(r));
    }
}

namespace {

// A name for the new file from the template (its last six characters are replaced).
std::string fill_template(std::string name) {
    static const char Letters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static unsigned long long state = 0;
    state += static_cast<unsigned long long>(getpid()) * 0x9E3779B97F4A7C15ull +
             static_cast<unsigned long long>(time(nullptr)) + 0x632BE59BD9B4E019ull;
    unsigned long long v = state ^ (state >> 29);
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
        name[i] = Letters[v % 62];
        v /= 62;
    }
    return name;
}

// The new file of a replace, in dir, locked from its creation so that the listing of another
// program never takes it for one a killed program left. An unnamed file (O_TMPFILE) where the
// file system has them, so that a kill before the rename leaves nothing; else a named one.
struct NewFile {
    int fd = -1;
    std::string name; // its temporary name, once it has one
    bool unnamed = false;
};

int create_named_file(const std::string &dir, const std::string &base, NewFile &f) {
    f = NewFile{};
    std::string tmpl = dosfs::temp_template(dir, base);
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    f.fd = mkostemp(buf.data(), O_CLOEXEC);
    if (f.fd < 0) return 1;
    f.name = buf.data();
    flock(f.fd, LOCK_EX);
    return 0;
}

int create_new_file(const std::string &dir, const std::string &base, NewFile &f) {
    if (int e = take_injected(DosFaultOpen)) {
        errno = e;
        return 1;
    }
    f.fd = seam::named_new_files() ? -1 : open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (f.fd < 0) return create_named_file(dir, base, f);
    f.unnamed = true;
    flock(f.fd, LOCK_EX);
    return 0;
}

// Gives the unnamed file its temporary name, ready for the rename. False when this file system
// cannot (then the data goes to a named file instead).
bool name_new_file(const std::string &dir, const std::string &base, NewFile &f) {
    std::string tmpl = dosfs::temp_template(dir, base);
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", f.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = fill_template(tmpl);
        if (linkat(f.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
            (errno != EEXIST &&
             linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)) {
            f.name = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Every extended attribute of the file at host (user.DOSATTRIB, user.xdg.comment, other programs'
// own) onto the new file; what the file system or the rights refuse is left out.
void copy_extended_attributes(int fd, const std::string &host) {
    std::vector<char> names(1024);
    ssize_t n = listxattr(host.c_str(), names.data(), names.size());
    if (n < 0 && errno == ERANGE) {
        n = listxattr(host.c_str(), nullptr, 0);
        if (n <= 0) return;
        names.resize(static_cast<std::size_t>(n));
        n = listxattr(host.c_str(), names.data(), names.size());
    }
    std::vector<char> value;
    for (ssize_t at = 0; at < n;) {
        const char *name = names.data() + at;
        at += static_cast<ssize_t>(std::strlen(name)) + 1;
        ssize_t size = getxattr(host.c_str(), name, nullptr, 0);
        if (size < 0) continue;
        value.resize(static_cast<std::size_t>(size) + 1);
        size = getxattr(host.c_str(), name, value.data(), value.size());
        if (size >= 0) fsetxattr(fd, name, value.data(), static_cast<std::size_t>(size), 0);
    }
}

// The owner of a new file in dir: in a directory of another user's, when the running user may
// give files away (root), that user with the directory's group, as a file that user made
// there; else the running user. Its mode is then 0644, what the owner's file would be under the
// usual umask 022: the owner's own umask is unknown here, and the directory's bits say who may
// reach its names, not what its files are (a 0700 home holds 0644 files). True when given away.
bool give_to_directory_owner(int fd, const std::string &dir) {
    struct stat d {};
    if (stat(dir.c_str(), &d) != 0 || d.st_uid == geteuid()) return false;
    if (fchown(fd, d.st_uid, d.st_gid) != 0) return false; // not allowed: the user's own
    fchmod(fd, 0644);
    return true;
}

// The old file's owner, mode and DOS attributes, or the owner and mode a new file in dir gets.
void copy_metadata(int fd, const std::string &host, const std::string &dir, bool exists,
                   const struct stat &st) {
    if (exists) {
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
        }
        fchmod(fd, st.st_mode & 07777);
        copy_extended_attributes(fd, host);
    } else if (!give_to_directory_owner(fd, dir)) {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
}

// The contents of one block.
class BlockContents final : public DosContents {
  public:
    BlockContents(const void *data, std::size_t n)
        : data_(static_cast<const std::uint8_t *>(data)), n_(n) {}
    std::size_t next(const std::uint8_t *&piece) override {
        piece = data_;
        return std::exchange(left_, 0);
    }
    void restart() override { left_ = n_; }

  private:
    const std::uint8_t *data_;
    std::size_t n_, left_ = 0;
};

// Writes all of the contents and flushes them to the disk.
bool write_and_flush(int fd, DosContents &contents) {
    contents.restart();
    const std::uint8_t *piece = nullptr;
    while (std::size_t n = contents.next(piece))
        if (write_fully(fd, piece, n) != n) return false;
    if (contents.failed()) {
        errno = EIO;
        return false;
    }
    if (int e = take_injected(DosFaultFlush)) {
        errno = e;
        return false;
    }
    return fsync(fd) == 0;
}

int replace_file(const std::string &dos_name, DosContents &contents, int *new_handle,
                 std::string *kept) {
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    bool link = false;
    dosfs::Found found = dosfs::examine(host, st, link);
    if (found == dosfs::Found::Refused) {
        errno = EACCES;
        return 1;
    }
    bool exists = found == dosfs::Found::Regular;
    if (exists && is_read_only(host, st)) {
        errno = EACCES;
        return 1;
    }
    std::string target = host; // a link stays: the file it names is replaced
    if (exists && dosfs::write_target(host, st, link, target) != 0) return 1;
    std::size_t slash = target.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    NewFile f;
    if (create_new_file(dir, base, f) != 0) {
        report_errno();
        return 1;
    }
    auto fail = [&]() {
        int e = errno;
        close(f.fd);
        if (!f.name.empty()) unlink(f.name.c_str());
        critical_check_errno(e);
        errno = e;
        return 1;
    };
    copy_metadata(f.fd, host, dir, exists, st);
    if (!write_and_flush(f.fd, contents)) return fail();
    if (f.unnamed && !name_new_file(dir, base, f)) {
        // No way to name an unnamed file here: write a named one instead.
        close(f.fd);
        if (create_named_file(dir, base, f) != 0) {
            report_errno();
            return 1;
        }
        copy_metadata(f.fd, host, dir, exists, st);
        if (!write_and_flush(f.fd, contents)) return fail();
    }
    if (kept && exists && dosfs::keep_aside(host, true, *kept, dos_file_exists) != 0) return fail();
    if (int e = take_injected(DosFaultRename)) {
        errno = e;
        return fail();
    }
    if (rename(f.name.c_str(), target.c_str()) != 0) return fail();
    flock(f.fd, LOCK_UN);
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    if (new_handle) {
        // Handed back for reading only: a descriptor open for writing would keep a read lease
        // (dos_probe_writers) from this program and from others, which would take it for a
        // writer.
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", f.fd);
        int reading = open(proc, O_RDONLY | O_CLOEXEC);
        if (reading >= 0) {
            close(f.fd);
            f.fd = reading;
        }
        lseek(f.fd, 0, SEEK_END);
        *new_handle = add_handle(f.fd);
    } else {
        close(f.fd);
    }
    return 0;
}

} // namespace

int dos_replace_file(const std::string &dos_name, DosContents &contents, int *new_handle) {
    return replace_file(dos_name, contents, new_handle, nullptr);
}

int dos_replace_file(const std::string &dos_name, const void *data, std::size_t n,
                     int *new_handle) {
    BlockContents contents(data, n);
    return replace_file(dos_name, contents, new_handle, nullptr);
}

int dos_replace_file_keeping_old(const std::string &dos_name, DosContents &contents,
                                 int *new_handle, std::string &kept) {
    kept.clear();
    return replace_file(dos_name, contents, new_handle, &kept);
}

int dos_move_aside(const std::string &dos_name, std::string &kept) {
    kept.clear();
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    bool link = false;
    if (dosfs::examine(host, st, link) != dosfs::Found::Regular || is_read_only(host, st)) return 1;
    if (dosfs::keep_aside(host, false, kept, dos_file_exists) != 0) {
        report_errno();
        return 1;
    }
    return 0;
}

int dos_delete(const std::string &dos_name) {
    std::string host = dos_resolve(dos_name);
    struct stat lst {
    }, st{};
    if (lstat(host.c_str(), &lst) != 0) {
        report_errno();
        return 1;
    }
    bool target = stat(host.c_str(), &st) == 0;
    if (S_ISDIR(lst.st_mode) || (target && S_ISDIR(st.st_mode))) return 1;
    if (target && is_read_only(host, st)) return 1;
    if (unlink(host.c_str()) != 0) {
        report_errno();
        return 1;
    }
    return 0;
}

bool dos_file_exists(const std::string &dos_name) {
    struct stat st {};
    return stat(dos_resolve(dos_name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace tvx
