/*
 * Stamps a file with its identity, size and times, by name or by open handle, and judges whether a
 * stamp was taken too soon after the last change to be relied on. A read lease on a handle shows
 * whether the file is open for writing elsewhere. A lease won by the probe stays held until
 * dos_let_go_lease drops it.
 */
#include "platform/fs/dos_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/fs/dos_listing.h"
#include "platform/fs/dos_safety.h"
#include "platform/fs/dosfs_internal.h"

namespace tvx {

namespace {

DosFileStamp stamp_of(const struct stat &st) {
    DosFileStamp s;
    s.exists = true;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changed_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

} // namespace

DosFileStamp dos_file_stamp(const std::string &dos_name) {
    struct stat st {};
    bool link = false;
    if (dosfs::examine(dos_resolve(dos_name), st, link) != dosfs::Found::Regular) return {};
    return stamp_of(st);
}

DosFileStamp dos_handle_stamp(int handle) {
    struct stat st {};
    int fd = dosfs::fd_of(handle);
    if (fd < 0 || fstat(fd, &st) != 0) return {};
    return stamp_of(st);
}

std::int64_t dos_time_now_ns() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool dos_stamp_is_racy(const DosFileStamp &stamp, std::int64_t taken_ns) {
    constexpr std::int64_t TimeStepNs = 2000000000; // generous for a server's own clock
    std::int64_t latest =
        stamp.modified_ns > stamp.changed_ns ? stamp.modified_ns : stamp.changed_ns;
    // With the later time at 11.5 s, a stamp taken at 13 s is racy and one at 13.5 s is not; a
    // file time ahead of the clock gives a negative difference, so racy too.
    return stamp.exists && taken_ns - latest < TimeStepNs;
}

DosWriters dos_probe_writers(int handle) {
    int fd = dosfs::fd_of(handle);
    if (fd < 0) return DosWriters::Unknown;
    // Set before the lease: a lease break otherwise sends SIGIO, which by default ends the
    // process, while SIGURG is ignored by default.
    fcntl(fd, F_SETSIG, SIGURG);
    if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) return DosWriters::None;
    return errno == EAGAIN || errno == EBUSY ? DosWriters::Writer : DosWriters::Unknown;
}

void dos_let_go_lease(int handle) {
    int fd = dosfs::fd_of(handle);
    if (fd >= 0) fcntl(fd, F_SETLEASE, F_UNLCK);
}

void dos_pause_for_writer() {
    struct timespec pause = {0, 50 * 1000000L};
    nanosleep(&pause, nullptr);
}

} // namespace tvx
