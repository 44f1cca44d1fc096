// The directory lock of the notes: flock on the directory, held by one open descriptor.
#include "platform/fs/dos_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tvx {

namespace {

int LockFd = -1;

} // namespace

int dos_lock_directory() {
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        dos_unlock_directory();
        return 0; // a directory that cannot be opened cannot be saved into either
    }
    struct stat here {
    }, held{};
    if (LockFd >= 0 && fstat(fd, &here) == 0 && fstat(LockFd, &held) == 0 &&
        here.st_dev == held.st_dev && here.st_ino == held.st_ino) {
        close(fd);
        return 0;
    }
    dos_unlock_directory();
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        close(fd);
        return e == EWOULDBLOCK ? 1 : 0;
    }
    LockFd = fd;
    return 0;
}

int dos_lock_other_directory(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -2;
    for (int tries = 0; tries < 20; ++tries) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            close(fd);
            return -2;
        }
        usleep(50000);
    }
    close(fd);
    return -1;
}

void dos_unlock_other_directory(int lock) {
    if (lock >= 0) close(lock);
}

void dos_unlock_directory() {
    if (LockFd >= 0) close(LockFd);
    LockFd = -1;
}

} // namespace tvx
