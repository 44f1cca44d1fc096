// Links, file types, temporary names and kept copies for the DOS file services.
#include "platform/fs/dos_safety.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/ascii.h"
#include "platform/fs/dosfs_internal.h"

namespace tvx::dosfs {

namespace {

constexpr char TempMark[] = ".tvx";
constexpr std::size_t TempRandom = 6;

// The bases of earlier versions' temporary files (name_earlier_temp_bases): set before main,
// read by the listing's threads.
constinit const char *const *EarlierBases = nullptr;
constinit std::size_t EarlierCount = 0;

std::string directory_of(const std::string &path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string &path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// may_read_through_link for the link at path and the file it leads to.
bool may_follow(const std::string &path, const struct stat &link, const struct stat &file) {
    struct stat dir {};
    if (stat(directory_of(path).c_str(), &dir) != 0) return false;
    return may_read_through_link(geteuid(), dir.st_uid, link.st_uid, file.st_uid);
}

bool random_tail(const char *p, std::size_t n) {
    if (std::strlen(p) != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = p[i];
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

} // namespace

bool may_read_through_link(uid_t me, uid_t directory_owner, uid_t link_owner, uid_t file_owner) {
    if (me != directory_owner) return link_owner == me && file_owner == me;
    return link_owner == me;
}

Found examine(const std::string &path, struct stat &st, bool &link) {
    struct stat lst {};
    link = false;
    if (lstat(path.c_str(), &lst) != 0) return Found::Missing;
    link = S_ISLNK(lst.st_mode);
    if (!link) {
        st = lst;
        return S_ISREG(st.st_mode) ? Found::Regular : Found::Refused;
    }
    // A link to nothing: its own owner alone says whether it may be followed.
    if (stat(path.c_str(), &st) != 0)
        return may_follow(path, lst, lst) ? Found::Missing : Found::Refused;
    if (!may_follow(path, lst, st)) return Found::Refused;
    return S_ISREG(st.st_mode) ? Found::Regular : Found::Refused;
}

int open_examined(const std::string &path, int flags, bool follow, const struct stat &st) {
    int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) return -1;
    struct stat now {};
    if (fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != st.st_dev ||
        now.st_ino != st.st_ino) {
        close(fd);
        errno = EACCES; // not the file that was examined: something was swapped in
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int write_target(const std::string &path, const struct stat &st, bool link, std::string &target) {
    target = path;
    if (!link) return 0;
    uid_t me = geteuid();
    struct stat lst {};
    if (lstat(path.c_str(), &lst) != 0) return 1;
    if (!S_ISLNK(lst.st_mode) || lst.st_uid != me || st.st_uid != me) {
        errno = EACCES;
        return 1;
    }
    char *real = realpath(path.c_str(), nullptr);
    if (!real) return 1;
    target = real;
    std::free(real);
    // The name it leads to now must still be the file examined (a link on the way may have been
    // turned elsewhere meanwhile).
    struct stat now {};
    if (lstat(target.c_str(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != st.st_dev ||
        now.st_ino != st.st_ino) {
        errno = EACCES;
        return 1;
    }
    return 0;
}

std::string temp_template(const std::string &dir, const std::string &base) {
    return join(dir, ".~" + base.substr(0, 200) + TempMark + std::string(TempRandom, 'X'));
}

bool is_temp_name(const char *name) {
    std::size_t n = std::strlen(name);
    if (n < 3 || name[0] != '.' || name[1] != '~') return false;
    // ".~" name ".tvx" and six letters or digits.
    constexpr std::size_t mark = sizeof TempMark - 1;
    if (n > 2 + mark + TempRandom && random_tail(name + n - TempRandom, TempRandom) &&
        std::memcmp(name + n - TempRandom - mark, TempMark, mark) == 0)
        return true;
    // Earlier versions: ".~" and a base they named, "." and six letters or digits.
    if (EarlierCount == 0) return false;
    std::string old(name + 2);
    if (old.size() < TempRandom + 2 || old[old.size() - TempRandom - 1] != '.') return false;
    if (!random_tail(old.c_str() + old.size() - TempRandom, TempRandom)) return false;
    std::string base = ascii_upper(old.substr(0, old.size() - TempRandom - 1));
    for (std::size_t i = 0; i < EarlierCount; ++i)
        if (base == ascii_upper(EarlierBases[i])) return true;
    return false;
}

void remove_if_stale(int dir_fd, const char *name) {
    // Only a regular file of the running user's: another user's file is never ours to judge,
    // whatever its name, nor a link.
    uid_t me = geteuid();
    struct stat named {};
    if (fstatat(dir_fd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != me)
        return;
    int fd = openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // Its lock can be had: the writer that held it from the file's creation is gone.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me &&
        st.st_ino == named.st_ino && st.st_dev == named.st_dev &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat again {};
        if (fstatat(dir_fd, name, &again, AT_SYMLINK_NOFOLLOW) == 0 && again.st_ino == st.st_ino &&
            again.st_dev == st.st_dev)
            unlinkat(dir_fd, name, 0);
    }
    close(fd);
}

int keep_aside(const std::string &path, bool may_link, std::string &kept,
               bool (*dos_name_taken)(const std::string &dos_name)) {
    struct stat lst {};
    if (lstat(path.c_str(), &lst) != 0) return 1;
    bool link = S_ISLNK(lst.st_mode);
    std::string dir = directory_of(path);
    std::string base = base_of(path);
    base = ascii_upper(base.substr(0, base.find('.')));
    for (int number = 1; number <= 999; ++number) {
        char ext[8];
        std::snprintf(ext, sizeof ext, ".%03d", number);
        std::string name = base + ext;
        std::string candidate = join(dir, name);
        struct stat taken {};
        if (lstat(candidate.c_str(), &taken) == 0) continue;
        if (dir == "." && dos_name_taken(name)) continue; // another spelling of that DOS name
        if (may_link) {
            int how = link ? AT_SYMLINK_FOLLOW : 0;
            if (linkat(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), how) == 0) {
                kept = name;
                return 0;
            }
            if (errno == EEXIST) continue;
            // Moving a link would keep the link, not the bytes that are about to be replaced.
            if (link) return 1;
        }
        // No hard link here (another user's file, a file system without them): move it.
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            kept = name;
            return 0;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return 1;
        // A file system without RENAME_NOREPLACE: the name was free a moment ago.
        if (rename(path.c_str(), candidate.c_str()) == 0) {
            kept = name;
            return 0;
        }
        return 1;
    }
    errno = EEXIST;
    return 1;
}

void name_earlier_temp_bases(const char *const *bases, std::size_t count) {
    EarlierBases = bases;
    EarlierCount = count;
}

} // namespace tvx::dosfs
