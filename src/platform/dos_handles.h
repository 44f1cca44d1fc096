#pragma once
// File handles, reads and writes, the atomic replace, delete and rename by DOS name.
#include <cstddef>
#include <string>

namespace tvx {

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

} // namespace tvx
