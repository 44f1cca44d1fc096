/*
 * Walks a tree from a list of pending paths: each path taken is opened, passed to visit, then read
 * for subdirectories that join the list, and its stream is closed before the next opens, so depth
 * costs no descriptors.
 */
#include "platform/fs/directory_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tvx {

namespace {

// A trailing slash is not doubled: "/" and "usr" give "/usr".
std::string joined(const std::string &dir, const char *name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

} // namespace

void walk_directories(const std::string &root,
                      const std::function<void(const std::string &)> &visit,
                      const std::function<void(const std::string &, int)> &unreadable) {
    // Depth first with a stack of its own: a deep tree costs memory, not the call stack.
    std::vector<std::string> pending{root};
    while (!pending.empty()) {
        std::string dir = std::move(pending.back());
        pending.pop_back();
        DIR *d = opendir(dir.c_str());
        if (!d) {
            unreadable(dir, errno);
            continue;
        }
        visit(dir);
        std::vector<std::string> below;
        int failed = 0;
        for (;;) {
            // readdir returns null both at the end and on failure; only errno, cleared beforehand,
            // tells them apart.
            errno = 0;
            dirent *e = readdir(d);
            if (!e) {
                failed = errno;
                break;
            }
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            bool is_dir = e->d_type == DT_DIR;
            // Some file systems give no type here. Without following links, a link to a directory
            // stays out, as does an entry whose stat fails.
            if (e->d_type == DT_UNKNOWN) {
                struct stat st {};
                is_dir = fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISDIR(st.st_mode);
            }
            if (is_dir) below.push_back(joined(dir, e->d_name));
        }
        closedir(d);
        if (failed != 0) unreadable(dir, failed);
        // Taken from the back: the first name is visited first.
        std::sort(below.begin(), below.end(), std::greater<>());
        // With a, b and c below, c is pushed first and a last, so a's whole subtree is walked
        // before b.
        for (std::string &b : below)
            pending.push_back(std::move(b));
    }
}

} // namespace tvx
