// The floor of any listing with sizes and dates, for bench/run.sh to set the program beside:
// getdents64 over DIR and one statx of each entry, nothing else; with --comments also one
// getxattr of each entry (the comment a listing reads). Prints the number of files.
//
//   list_floor [--comments] DIR
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    bool comments = argc == 3 && !std::strcmp(argv[1], "--comments");
    if (argc != 2 + comments) {
        std::fprintf(stderr, "usage: list_floor [--comments] DIR\n");
        return 2;
    }
    const char *path = argv[argc - 1];
    int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fchdir(dir) != 0) {
        std::perror(path);
        return 1;
    }
    static char buffer[256 * 1024];
    long files = 0;
    long got;
    char comment[256];
    while ((got = getdents64(dir, buffer, sizeof buffer)) > 0) {
        for (long at = 0; at < got;) {
            const auto *e = reinterpret_cast<const dirent64 *>(buffer + at);
            at += e->d_reclen;
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            struct statx sx {};
            if (statx(dir, e->d_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx) == 0) ++files;
            if (comments) (void)getxattr(e->d_name, "user.xdg.comment", comment, sizeof comment);
        }
    }
    std::printf("%ld\n", files);
    return got < 0 ? 1 : 0;
}
