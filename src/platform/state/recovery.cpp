// The recovery file in the user's state directory.
#include "platform/state/recovery.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace tvx {

namespace {

// In bytes. A recovery name adds at most 23 to it ("." + 15 for the time + "-100" + ".DB"), so 173
// in all, within the 255 that Linux file systems commonly allow.
constexpr std::size_t MostDirectoryChars = 150;

} // namespace

std::string state_directory() {
    const char *state = std::getenv("XDG_STATE_HOME");
    // A relative or empty value is passed over, so the result never depends on the current
    // directory.
    if (state && state[0] == '/') return std::string(state) + "/tamrovex";
    const char *home = std::getenv("HOME");
    std::string base = home && home[0] == '/' ? home : "";
    if (base.empty()) {
        // Without a usable HOME, the password entry of the effective user decides.
        if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
            base = pw->pw_dir;
    }
    if (base.empty()) return "";
    return base + "/.local/state/tamrovex";
}

bool make_directories(const std::string &path) {
    for (std::size_t i = 1; i <= path.size(); ++i) {
        // Stops at each slash and at the end: "/a/b" makes "/a", then "/a/b". Starting at 1 skips
        // the root.
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST above is also what a plain file gives, so the last part is looked at here; a link to
    // a directory passes.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// "/home/ann/letters" -> "home_ann_letters"; the end of a long path is kept.
std::string directory_part(const std::string &directory) {
    std::string out;
    for (char c : directory)
        out += c == '/' ? '_' : c;
    // The root directory comes out as "_": the last character is never removed.
    while (out.size() > 1 && out.front() == '_')
        out.erase(0, 1);
    if (out.size() > MostDirectoryChars) out.erase(0, out.size() - MostDirectoryChars);
    return out.empty() ? "_" : out;
}

} // namespace

bool write_all(int fd, const void *data, std::size_t n) {
    const char *p = static_cast<const char *>(data);
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure, or the loop might never end.
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

namespace {

// The memory file of a directory: its path's readable end and a hash of the whole path, so
// that two long paths with one end do not share it.
std::string memory_path(const std::string &directory, const char *kind) {
    // Taken over the path as given: "/a/b" and "/a_b" both read "a_b" but get different hashes.
    std::uint64_t hash = 14695981039346656037ULL; // FNV-1a
    for (unsigned char c : directory)
        hash = (hash ^ c) * 1099511628211ULL;
    char tail[24];
    std::snprintf(tail, sizeof tail, "-%016llx.", static_cast<unsigned long long>(hash));
    return state_directory() + "/memory/" + directory_part(directory) + tail + kind;
}

} // namespace

int read_whole_file(const std::string &path, std::string &bytes) {
    bytes.clear();
    // A FIFO or a device put in place of the file never blocks the read: only a regular file is.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 1;
    struct stat st {};
    // Asked of the open descriptor, so the file checked is the very one read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return 1;
    }
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    // A read that fails midway leaves no partial bytes for the caller to take as whole.
    if (n < 0) bytes.clear();
    return n < 0 ? 1 : 0;
}

int write_aside_and_rename(const std::string &path, const std::string &bytes, bool sync) {
    // Beside the target, hence on the same file system, where rename replaces the old file in one
    // step: a reader finds the old bytes or the new.
    std::string aside = path + ".new";
    int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return 1;
    bool ok = write_all(fd, bytes.data(), bytes.size()) && (!sync || fsync(fd) == 0);
    // Kept because close and unlink may overwrite errno.
    int e = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(aside.c_str(), path.c_str()) == 0) return 0;
    // With ok still true it was the rename that failed, and errno is its own.
    e = ok ? errno : e;
    unlink(aside.c_str());
    errno = e;
    return 1;
}

int memory_read(const std::string &directory, const char *kind, std::string &bytes) {
    bytes.clear();
    if (state_directory().empty()) return 1;
    return read_whole_file(memory_path(directory, kind), bytes);
}

int memory_write(const std::string &directory, const char *kind, const std::string &bytes) {
    std::string state = state_directory();
    if (state.empty()) {
        errno = ENOENT;
        return 1;
    }
    if (!make_directories(state + "/memory")) return 1;
    // Not flushed to disk: a machine that stops suddenly may lose the latest memory.
    return write_aside_and_rename(memory_path(directory, kind), bytes, false);
}

int recovery_write(const std::string &directory, const void *data, std::size_t n,
                   std::string &path) {
    path = state_directory();
    if (path.empty() || !make_directories(path)) return 1;
    // The file is created, removed on failure and made durable through this one descriptor.
    int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 1;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string stem = directory_part(directory) + "." + stamp;
    int fd = -1;
    std::string name;
    // Tries the plain name, then "-2" to "-100"; an error other than a taken name ends the search
    // at once.
    for (int number = 1; fd < 0 && number <= 100; ++number) {
        name = stem + (number > 1 ? "-" + std::to_string(number) : "") + ".DB";
        // O_EXCL keeps an earlier recovery file from being overwritten.
        fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        close(dir);
        return 1;
    }
    bool ok = write_all(fd, data, n) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) unlinkat(dir, name.c_str(), 0);
    // The file's own fsync doesn't cover its name; that is an entry of the directory.
    fsync(dir);
    close(dir);
    if (!ok) return 1;
    path += "/" + name;
    return 0;
}

} // namespace tvx
