// The floor of any listing with sizes and dates, for bench/run.sh to set the program beside:
// getdents64 over DIR and one statx of each entry, nothing else. Prints the number of files.
//
//   list_floor DIR
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: list_floor DIR\n");
        return 2;
    }
    int dir = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        std::perror(argv[1]);
        return 1;
    }
    static char buffer[256 * 1024];
    long files = 0;
    long got;
    while ((got = getdents64(dir, buffer, sizeof buffer)) > 0) {
        for (long at = 0; at < got;) {
            const auto *e = reinterpret_cast<const dirent64 *>(buffer + at);
            at += e->d_reclen;
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            struct statx sx {};
            if (statx(dir, e->d_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx) == 0) ++files;
        }
    }
    std::printf("%ld\n", files);
    return got < 0 ? 1 : 0;
}
