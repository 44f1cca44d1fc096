#pragma once
// A file system of its own mounted over a directory and seen by this test's process alone: the
// process moves into a mount namespace of its own (CTest runs every test in a process of its
// own). ramfs has no extended attributes; a tmpfs with "size=64k" is a disk that fills.
#include <sched.h>
#include <sys/mount.h>

#include <string>

namespace tvx::test {

struct PrivateMount {
    std::string dir;
    bool mounted = false;

    PrivateMount(const std::string &directory, const char *type, const char *options = nullptr)
        : dir(directory) {
        static const bool unshared =
            unshare(CLONE_NEWNS) == 0 &&
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        mounted = unshared && mount("tamrovex-test", dir.c_str(), type, 0, options) == 0;
    }
    ~PrivateMount() {
        if (mounted) umount2(dir.c_str(), MNT_DETACH);
    }
    PrivateMount(const PrivateMount &) = delete;
    PrivateMount &operator=(const PrivateMount &) = delete;
};

} // namespace tvx::test
