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

// Waits a moment on the real clock (tests' virtual clock or not): time for a writer that is in
// the middle of a file to finish it.
void dos_pause_for_writer();

} // namespace tvx
