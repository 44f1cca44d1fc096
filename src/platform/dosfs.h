#pragma once
// The DOS file services over the host file system: the 8.3 view of a directory, files named by
// their DOS names, handles, attributes, dates, disk figures and the current directory.
// One header for the family: each group below names the source file that holds it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

// Attribute bits.
constexpr std::uint8_t DosReadOnly = 0x01, DosHidden = 0x02, DosSystem = 0x04, DosArchive = 0x20;

struct DosEntry {
    char name[13];         // DOS name, upper case, zero-terminated: "README.TXT", "LO7JQ0~4.TXT"
    std::string host_name; // the name on disk
    std::uint8_t attributes = 0;
    std::uint16_t time = 0; // DOS packing: hours << 11 | minutes << 5 | seconds / 2
    std::uint16_t date = 0; // DOS packing: (year - 1980) << 9 | month << 5 | day
    std::uint64_t size = 0;
};

// --- dos_names.cpp

// The DOS name of one host name without regard to the rest of the directory: the name itself
// upper-cased when it is a valid 8.3 name, else its hash2 mangled name.
std::string dos_name_for(const std::string &host_name);
// The mangled (hash2) name; keep_case hashes the name as it is (the collision rule).
std::string dos_mangle(const std::string &host_name, bool keep_case);
bool dos_is_valid_83(const std::string &host_name);
// The DOS names of a directory's host names, given in byte order, with the collision rule:
// the name that already equals its DOS name keeps it, else the first; the others are hashed
// with their case kept and the last digit stepped until the name is free.
std::vector<std::string> dos_names_for_directory(const std::vector<std::string> &sorted_names);

// --- dos_listing.cpp

// Find first / find next over the current directory, attribute mask 6: every regular file
// (and link to one), hidden and system ones included, never a directory. Entries come in byte
// order of their host names, each with a unique DOS name (the collision rule). The listing is
// also remembered as the current directory's view, which the name lookups below use.
// Returns 0, or 1 when the directory cannot be read.
int dos_find_files(std::vector<DosEntry> &out);

// The host name a DOS name stands for in the current directory: the file the last listing
// showed under that name; else the exact spelling if it exists; else the first
// case-insensitive match in byte order; else the name itself (a file yet to be created).
std::string dos_resolve(const std::string &dos_name);

// --- dos_handles.cpp

// Handles: greater than 0, or -1.
enum DosOpenMode { DosReadOnlyMode = 0, DosWriteOnlyMode = 1, DosReadWriteMode = 2 };
// Fails (-1) for a missing file, a directory, or writing to a read-only file.
int dos_open(const std::string &dos_name, DosOpenMode mode);
// Creates (or truncates) the file, ordinary attributes; -1 on failure, also for a read-only one.
int dos_create(const std::string &dos_name);
// Bytes read; 0 at end of file; -1 on failure.
long dos_read(int handle, void *buffer, std::size_t n);
// Bytes written (short on a full disk); -1 on failure.
long dos_write(int handle, const void *buffer, std::size_t n);
int dos_close(int handle);
// Moves the position (whence as lseek); the new position, or -1.
long long dos_seek(int handle, long long offset, int whence);
// Reads the rest of the file from the handle's position.
int dos_read_all(int handle, std::string &out);

// Replaces (or creates) a file atomically: writes data in full to a new file in the same
// directory, flushes it, renames it over the old one. A read-only old file is not replaced.
// On success returns 0 and, when new_handle is given, a handle open for reading and writing on
// the new file, positioned after its last byte. On failure returns 1 and the old file is as it
// was. New files are spelt as given (upper case) unless a spelling exists on disk.
int dos_replace_file(const std::string &dos_name, const void *data, std::size_t n, int *new_handle);

// 0 deleted, 1 failed (missing, read-only, not allowed).
int dos_delete(const std::string &dos_name);
int dos_rename(const std::string &old_name, const std::string &new_name);
bool dos_file_exists(const std::string &dos_name);

// Test hook: the next write (dos_write, or the data write of dos_replace_file) fails with
// errno_value as the host would report it: ENOSPC gives a short write, EROFS and EIO a
// critical error. 0 cancels.
void dos_inject_write_error(int errno_value);

// --- dos_attributes.cpp

int dos_get_attributes(const std::string &dos_name, std::uint8_t &attributes);
int dos_set_attributes(const std::string &dos_name, std::uint8_t attributes);

// --- dos_disks.cpp

// The current directory, absolute, as the system gives it. 0 or 1.
int dos_get_current_directory(std::string &out);
// Changes the current directory; components are resolved as typed, else case-insensitively;
// '/' and '\' both separate; relative to the current directory. 0 or 1.
int dos_change_directory(const std::string &path);
// Goes back to a directory dos_get_current_directory gave: the path as it is, no lookup, no
// critical error raised. 0 or 1.
int dos_set_current_directory(const std::string &absolute_path);

struct DosDiskFree {
    std::uint64_t total_bytes = 0, free_bytes = 0;
    std::uint32_t bytes_per_sector = 512, sectors_per_cluster = 1;
    std::uint64_t total_clusters = 0, free_clusters = 0;
};
int dos_disk_free(DosDiskFree &out);
// The volume label of the file system holding the current directory, or "".
std::string dos_volume_label();

// The DOS packing of a host time (local time; years before 1980 show as 1980).
void dos_pack_time(long long unix_seconds, std::uint16_t &date, std::uint16_t &time);

// --- dosfs.cpp

// Back to the start state (no listing, no open handles, no injected error).
void dos_reset();

} // namespace tvx
