/*
 * Reads and replaces whole files in the state directory, and formats local time. An update takes
 * the lock, reads, hands the bytes to the callback and, when it returns true, writes a side file
 * and renames it over the real one. A plain read takes no lock and relies on that rename.
 */
#include "platform/state_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/recovery.h"

namespace tvx {

namespace {

// Goes on until read returns 0, since one call may give less than the file holds.
int read_fd(int fd, std::string &bytes) {
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return 1;
        if (n == 0) return 0;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
}

int read_path(const std::string &path, std::string &bytes) {
    bytes.clear();
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 1;
    int failed = read_fd(fd, bytes);
    close(fd);
    // Bytes read before the error are dropped, so that part of a file is not taken for the whole.
    if (failed) bytes.clear();
    return failed;
}

} // namespace

int state_file_read(const char *name, std::string &bytes) {
    bytes.clear();
    std::string state = state_directory();
    if (state.empty()) return 1;
    return read_path(state + "/" + name, bytes);
}

int state_file_update(const char *name, const std::function<bool(std::string &)> &update) {
    std::string state = state_directory();
    if (state.empty()) {
        errno = ENOENT;
        return 1;
    }
    std::string path = state + "/" + name;
    if (!make_directories(path.substr(0, path.find_last_of('/')))) return 1;
    int lock = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0) return 1;
    while (flock(lock, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        int e = errno;
        close(lock);
        errno = e;
        return 1;
    }
    std::string bytes;
    read_path(path, bytes); // none (or unreadable) starts afresh
    int result = 0;
    if (update(bytes)) {
        // One fixed side name is enough, as updates take turns on the lock; O_TRUNC clears what an
        // interrupted run left.
        std::string aside = path + ".new";
        int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        // fsync comes before the rename, or a crash could leave path naming incomplete data.
        bool ok = fd >= 0 && write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
        int e = errno;
        // close stands first in the expression so that the descriptor is released even when an
        // earlier step failed.
        if (fd >= 0) ok = close(fd) == 0 && ok;
        if (ok && rename(aside.c_str(), path.c_str()) != 0) {
            ok = false;
            e = errno;
        }
        if (!ok) {
            if (fd >= 0) unlink(aside.c_str());
            errno = e;
            result = 1;
        }
    }
    int e = errno;
    close(lock); // lets go of the flock
    errno = e;
    return result;
}

std::int64_t wall_clock_seconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::string local_time_text(std::int64_t seconds) {
    auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return "";
    // "2026-01-31 14:22:03" takes 19 characters and the NUL.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace tvx
