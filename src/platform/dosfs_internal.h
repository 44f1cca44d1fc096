#pragma once
// Shared by the files of the DOS file services (dos_*.cpp, dosfs.cpp) and by nothing else: the
// one state record, the listing's view, and the helpers more than one of them needs.
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/critical.h"
#include "platform/dosfs.h"

namespace tvx::dosfs {

constexpr const char *DosAttribName = "user.DOSATTRIB";
constexpr int FirstHandle = 5; // DOS gives the first free handle after the standard five
constexpr std::uint8_t AttributeMask = DosReadOnly | DosHidden | DosSystem | DosArchive;

// The 8.3 view of the directory last listed.
struct View {
    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::unordered_map<std::string, std::string> by_dos;  // DOS name -> host name
    std::unordered_map<std::string, std::string> by_host; // host name -> DOS name, on demand
    bool by_host_built = false;
};

// Everything the services keep between calls; dos_reset() (dosfs.cpp) starts it afresh.
struct DosFsState {
    View Listing;
    std::vector<int> Handles;         // fd of handle FirstHandle + i, or -1
    int Injected[DosFaultSteps] = {}; // the next call of a step fails with it (dos_inject_error)
    bool NamedNewFiles = false;       // dos_use_named_new_files
};
extern DosFsState Fs;

inline std::string join(const std::string &dir, const std::string &name) {
    if (dir.empty() || dir == ".") return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Reports a failed host call: a critical error runs the handler; errno is kept.
inline void report_errno() {
    int e = errno;
    critical_check_errno(e);
    errno = e;
}

// dos_handles.cpp: the handle table, shared by every file that opens host files.
int add_handle(int fd);
int fd_of(int handle);

// dos_listing.cpp
std::string resolve_directory(const std::string &path, bool &ok);

// dos_attributes.cpp
std::uint8_t attributes_of(const std::string &path, const struct stat &st);
bool is_read_only(const std::string &path, const struct stat &st);

} // namespace tvx::dosfs
