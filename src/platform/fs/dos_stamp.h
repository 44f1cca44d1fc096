#pragma once
// What tells one state of a file from another without reading it: which file stands at the name
// (device, inode), its size and its times. Another program, a Samba client or a sync tool that
// replaces the file, writes into it or deletes it changes the stamp.
#include <cstdint>
#include <string>

namespace tvx {

struct DosFileStamp {
    bool exists = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_ns = 0, changed_ns = 0; // mtime, ctime
    bool operator==(const DosFileStamp &) const = default;
};

// The stamp of what stands at the name, through a link as dos_open_own would follow it; a
// missing file (or anything dos_open_own would not open) does not exist.
DosFileStamp dos_file_stamp(const std::string &dos_name);
// The stamp of the file open as handle (does not exist for a bad handle).
DosFileStamp dos_handle_stamp(int handle);
// The time of day in nanoseconds, as file times are given.
std::int64_t dos_time_now_ns();
// True when a file with this stamp, looked at at taken_ns, may have been written again since
// without its stamp showing it: file times move in steps (a few milliseconds on a local disk,
// more on a network one), so a write in the same step as the look leaves the same times.
bool dos_stamp_is_racy(const DosFileStamp &stamp, std::int64_t taken_ns);

// Whether another process holds the file open as handle for writing (a Samba client's put through
// smbd, `cp`, `cat >`, an editor writing in place), asked by taking a read lease on it, which
// the kernel refuses while any descriptor of the file is open for writing. None: no writer,
// and the lease is held (an open for writing waits meanwhile, so that what is read now is one
// state of the file) until dos_let_go_lease. Unknown: the lease cannot tell (not the file's
// owner, a network file system, leases switched off). A lease broken by another's open raises
// SIGURG, which ends nothing, rather than SIGIO.
enum class DosWriters { None, Writer, Unknown };
DosWriters dos_probe_writers(int handle);
void dos_let_go_lease(int handle);

// Waits a moment on the real clock (tests' virtual clock or not): time for a writer that is in
// the middle of a file to finish it.
void dos_pause_for_writer();

} // namespace tvx
