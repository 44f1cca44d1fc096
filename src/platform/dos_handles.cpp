// Files by handle and by name: open, create, read, write, the atomic replace, delete, rename,
// and the test hook that makes the next write fail.
#include "platform/dos_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/ascii.h"
#include "platform/critical.h"
#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"

namespace tvx {

using dosfs::DosAttribName;
using dosfs::FirstHandle;
using dosfs::Fs;
using dosfs::is_read_only;
using dosfs::join;
using dosfs::report_errno;

namespace {

// Slot i of the table stands for handle FirstHandle + i. The lowest free slot is used before the
// table grows, so the number of a closed handle comes back at a later open. The table owns fd from
// here on.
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
    // A closed slot holds -1 itself, so callers need one test for closed and out-of-range handles
    // alike.
    return Fs.Handles[i];
}

// Takes a pending injected error for a write of n bytes: how many bytes may go out before it
// strikes (n when none is pending).
std::size_t injected_limit(std::size_t n, int &e) {
    e = Fs.InjectedErrno;
    // Cleared as it is taken, so the error strikes one write and the next goes through.
    Fs.InjectedErrno = 0;
    if (!e) return n;
    // A full disk takes part of the data: of 1000 bytes 500 go out. Other errors let nothing out.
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
        // A write that takes nothing sets no errno and would keep this loop going for ever, so it
        // counts as a full disk.
        if (w == 0) {
            errno = ENOSPC;
            return done;
        }
        done += static_cast<std::size_t>(w);
    }
    // Set after the loop, because the writes in it may have changed errno.
    if (injected) errno = injected;
    return done;
}

} // namespace

int dos_open(const std::string &dos_name, DosOpenMode mode) {
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) {
        report_errno();
        return -1;
    }
    if (S_ISDIR(st.st_mode)) return -1;
    // The read-only state can come from the extended attribute, which the kernel does not enforce,
    // so open() alone would not refuse the write.
    if (mode != DosReadOnlyMode && is_read_only(host, st)) {
        errno = EACCES;
        return -1;
    }
    int flags = mode == DosReadOnlyMode ? O_RDONLY : mode == DosWriteOnlyMode ? O_WRONLY : O_RDWR;
    int fd = open(host.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        // A write-protected disk refuses the writes, not the open: let the caller try reading.
        if (errno != EROFS) report_errno();
        return -1;
    }
    return add_handle(fd);
}

int dos_create(const std::string &dos_name) {
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    // A failed stat is no error here, as the file may be yet to be created. The check must come
    // before the open, whose O_TRUNC empties an existing file at once.
    if (stat(host.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || is_read_only(host, st))) {
        errno = EACCES;
        return -1;
    }
    int fd = open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        report_errno();
        return -1;
    }
    return add_handle(fd);
}

// Reads on until n bytes are in or the file ends, so a count below n means end of file. After a
// failure the position may have moved and the buffer may be partly filled.
long dos_read(int handle, void *buffer, std::size_t n) {
    int fd = fd_of(handle);
    if (fd < 0) return -1;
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
    // errno is looked at only when the count fell short, which is when write_fully sets it.
    if (errno == ENOSPC || errno == EDQUOT) return static_cast<long>(done); // a full disk
    report_errno();
    return -1;
}

int dos_close(int handle) {
    int fd = fd_of(handle);
    if (fd < 0) return 1;
    // The slot is freed before close() and whatever it returns: Linux lets go of the descriptor
    // even when close() is interrupted, and a second try could hit a descriptor opened since.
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

// The order of steps carries the guarantee: the new file gets its owner, mode and attribute, then
// its data, then is flushed, and only then takes the name. Up to the rename a failure costs no
// more than the temporary file.
int dos_replace_file(const std::string &dos_name, const void *data, std::size_t n,
                     int *new_handle) {
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    bool exists = stat(host.c_str(), &st) == 0;
    if (exists && (S_ISDIR(st.st_mode) || is_read_only(host, st))) return 1;
    std::string target = host;
    struct stat lst {};
    if (exists && lstat(host.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char *real = realpath(host.c_str(), nullptr);
        if (!real) return 1;
        target = real; // replace the file the link names, keep the link
        std::free(real);
    }
    std::size_t slash = target.find_last_of('/');
    // The slash stays with the directory: "/a/NOTES.TXT" splits into "/a/" and "NOTES.TXT". The
    // temporary file must be in this directory, since rename() cannot cross file systems.
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = join(dir, ".~" + base.substr(0, 200) + ".XXXXXX");
    std::vector<char> tmpl(temp.begin(), temp.end());
    tmpl.push_back('\0');
    int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        report_errno();
        return 1;
    }
    temp = tmpl.data();
    auto fail = [&]() {
        // errno is saved first because close() and unlink() may change it, and restored last for
        // the caller.
        int e = errno;
        close(fd);
        unlink(temp.c_str());
        critical_check_errno(e);
        errno = e;
        return 1;
    };
    if (exists) {
        // A refused change of owner does not stop the replace. It comes before fchmod because a
        // change of owner may clear the set-user-ID and set-group-ID bits.
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
        }
        fchmod(fd, st.st_mode & 07777);
        unsigned char attr[256];
        ssize_t an = getxattr(host.c_str(), DosAttribName, attr, sizeof attr);
        if (an >= 0) fsetxattr(fd, DosAttribName, attr, static_cast<std::size_t>(an), 0);
    } else {
        // The mask can only be read by setting it, so it is put back at once. mkostemp made the
        // file 0600; with a mask of 022 it becomes 0644, as an ordinary create would give.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    if (write_fully(fd, data, n) != n) return fail();
    if (fsync(fd) != 0) return fail();
    if (rename(temp.c_str(), target.c_str()) != 0) return fail();
    // Flushing the directory makes the rename itself last through a crash. The new file is already
    // in place, so a failure here is not reported.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    if (new_handle) {
        lseek(fd, 0, SEEK_END);
        *new_handle = add_handle(fd);
    } else {
        close(fd);
    }
    return 0;
}

int dos_delete(const std::string &dos_name) {
    std::string host = dos_resolve(dos_name);
    struct stat lst {
    }, st{};
    // lstat lets a broken link be deleted too; the tests on what a link leads to apply only when
    // that exists.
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

int dos_rename(const std::string &old_name, const std::string &new_name) {
    std::string from = dos_resolve(old_name);
    struct stat from_st {};
    if (lstat(from.c_str(), &from_st) != 0) {
        report_errno();
        return 1;
    }
    if (!dos_is_valid_83(new_name)) return 1;
    std::string to = ascii_upper(new_name);
    std::string existing = dos_resolve(to);
    struct stat to_st {};
    // Renaming notes.txt to NOTES.TXT finds notes.txt itself under the new name; the same device
    // and inode show that nothing else is in the way.
    if (lstat(existing.c_str(), &to_st) == 0 &&
        !(to_st.st_dev == from_st.st_dev && to_st.st_ino == from_st.st_ino))
        return 1; // the new name is taken (only a change of case of the same file goes on)
    if (rename(from.c_str(), to.c_str()) != 0) {
        report_errno();
        return 1;
    }
    return 0;
}

bool dos_file_exists(const std::string &dos_name) {
    struct stat st {};
    return stat(dos_resolve(dos_name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void dos_inject_write_error(int errno_value) {
    Fs.InjectedErrno = errno_value;
}

} // namespace tvx
