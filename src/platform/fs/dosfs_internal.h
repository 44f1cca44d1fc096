#pragma once
// Shared by the files of the DOS file services (dos_*.cpp, dosfs.cpp) and by nothing else: the
// one state record, the listing's view, and the helpers more than one of them needs.
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/critical.h"
#include "platform/fs/dos_names.h"
#include "platform/fs/dos_types.h"

namespace tvx::dosfs {

constexpr const char *DosAttribName = "user.DOSATTRIB";
constexpr int FirstHandle = 5; // DOS gives the first free handle after the standard five
constexpr std::uint8_t AttributeMask = DosReadOnly | DosHidden | DosSystem | DosArchive;

// A comment the listing read, of file index.
struct ListedComment {
    std::uint32_t index;
    std::string text;
};

// The 8.3 view of the directory last listed, in flat blocks of its own: the host names back to
// back in order of their DOS names (file i is the i-th DOS name), and their offsets.
struct View {
    View() = default;
    View(const View &) = delete;
    View &operator=(const View &) = delete;
    View(View &&other) noexcept { *this = std::move(other); }
    View &operator=(View &&other) noexcept;
    ~View();

    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
    char *names = nullptr;            // zero-terminated host names
    std::uint32_t *offsets = nullptr; // offset in names of file i
    std::uint64_t *inodes = nullptr;  // the inode of file i's directory entry
    // The birth time of file i in nanoseconds, as the listing's statx gave it: 0 where the file
    // system keeps none, -1 where it was not had (a link: the call examined its target). Until
    // the notes that follow their files have taken them (dos_listing_births_done); nullptr then.
    std::int64_t *births = nullptr;
    // The packed DOS name of file i at packed + i * PackedNameSize, as the naming of the
    // listing made it; the load's table takes them (dos_listed_names), and then they go.
    std::uint8_t *packed = nullptr;
    std::size_t count = 0;
    std::vector<DosRenamed> renamed;     // names the collision rule gave, by file
    mutable std::size_t next_lookup = 0; // where find_dos starts
    // The files' comments (user.xdg.comment), read with their sizes: those found, by file.
    // comments_read is false when the file system has none or they were not read.
    std::vector<ListedComment> comments;
    bool comments_read = false;
    // A listing made ahead of the load that will take it (dos_begin_listing), not yet taken:
    // until then the names of the directory are the listing's and those of others, so a
    // lookup needs no pass over the directory of its own.
    bool fresh = false;
    std::string others; // the entries not listed (directories ...), each ending in a zero
    int error = 0;      // the errno of a listing that failed, or -1 for lack of memory
    std::uint64_t total_size = 0;

    const char *host(std::size_t i) const { return names + offsets[i]; }
    // The DOS name of file i, and its packed name.
    void dos_name(std::size_t i, char name[DosNameSize]) const;
    void packed_name(std::size_t i, std::uint8_t out[PackedNameSize]) const;
    // The file of a DOS name (upper case), or of a host name; -1 when the view has none.
    long find_dos(const char *dos_name) const;
    long find_host(const char *host_name) const;
    // The files in byte order of their host names, the listing's order, into order (count
    // entries). False when there was no memory for the sort.
    bool in_host_order(std::uint32_t *order) const;
};

// A listing being made on a thread of its own (dos_listing.cpp); ended by its deleter.
struct PendingListing;
void end_pending(PendingListing *pending);

// Everything the services keep between calls; dos_reset() (dosfs.cpp) starts it afresh.
struct DosFsState {
    View Listing;
    std::unique_ptr<PendingListing, void (*)(PendingListing *)> Pending{nullptr, end_pending};
    std::vector<int> Handles; // fd of handle FirstHandle + i, or -1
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
// Whether the last listing is valid and of the current directory.
bool listing_is_current();

// dos_comment.cpp: the comment of a file by a path relative to the current directory (a symbolic
// link followed): its length, or -1 with errno set.
long read_comment(const char *path, std::string &text);
// work(slice, first, last) over [0, n) in slices, each on a thread of its own (as many as n is
// worth, at most eight) and the first on this one; slice, the slice's number, is below eight.
// Where no thread is to be had, this one takes the slices left.
void in_slices(std::size_t n, const std::function<void(unsigned, std::size_t, std::size_t)> &work);

// dos_attributes.cpp
std::uint8_t attributes_of(const std::string &path, const struct stat &st);
bool is_read_only(const std::string &path, const struct stat &st);

} // namespace tvx::dosfs
