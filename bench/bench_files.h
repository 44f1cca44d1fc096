#pragma once
// The benchmarks' directories: N empty files, a third of them valid 8.3 names and the rest long
// names to mangle. Made once (a ".complete" marker) and kept for later runs and `ls -lU`.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tvx::bench {

// 0, or 1 when the directory or a file could not be made.
inline int make_bench_files(long files, const std::string &dir) {
    std::string marker = dir + "/.complete";
    if (access(marker.c_str(), F_OK) == 0) return 0;
    if (std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()) != 0) return 1;
    for (long i = 0; i < files; ++i) {
        char name[64];
        if (i % 3 == 0)
            std::snprintf(name, sizeof name, "F%ld.TXT", i);
        else
            std::snprintf(name, sizeof name, "Long file name %ld.document", i * 7919 % files);
        int fd = open((dir + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) return 1;
        close(fd);
    }
    int fd = open(marker.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) close(fd);
    return 0;
}

} // namespace tvx::bench
