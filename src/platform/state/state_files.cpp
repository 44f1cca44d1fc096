/*
 * Reads and rewrites whole files under the state directory, and gives the clock as a number or as
 * local text. A read takes no lock; an update holds an exclusive flock from before its read until
 * after its write, so the bytes the callback changes cannot be overtaken by another update.
 */
#include "platform/state/state_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "platform/state/recovery.h"

namespace tvx {

int state_file_read(const char *name, std::string &bytes) {
    bytes.clear();
    std::string state = state_directory();
    if (state.empty()) return 1;
    return read_whole_file(state + "/" + name, bytes);
}

int state_file_update(const char *name, const std::function<bool(std::string &)> &update) {
    std::string state = state_directory();
    if (state.empty()) {
        errno = ENOENT;
        return 1;
    }
    std::string path = state + "/" + name;
    if (!make_directories(path.substr(0, path.find_last_of('/')))) return 1;
    // The lock is on a neighbouring file because a rename gives path a new inode, and a lock on
    // the old one would not stop the next opener.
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
    read_whole_file(path, bytes); // none (or unreadable) starts afresh
    // An update that returns false writes nothing and still counts as done.
    int result = update(bytes) ? write_aside_and_rename(path, bytes, true) : 0;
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
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace tvx
