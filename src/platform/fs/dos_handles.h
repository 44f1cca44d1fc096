#pragma once
// File handles, reads and writes, the atomic replace, delete and rename by DOS name.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tvx {

// Handles: greater than 0, or -1.
enum DosOpenMode { DosReadOnlyMode = 0, DosWriteOnlyMode = 1, DosReadWriteMode = 2 };
// Fails (-1) for a missing file, anything but a regular file, or writing to a read-only file.
int dos_open(const std::string &dos_name, DosOpenMode mode);
// What stands at the name of one of the program's own files (the notes database, the options
// file, descript.ion): a symbolic link counts only when it belongs to the running user or to the
// owner of its directory and, where the running user does not own the directory, only when the
// link and its file are both the running user's (the rule of a write); only a regular file
// counts as one.
enum DosOwnFile { DosOwnMissing, DosOwnRegular, DosOwnRefused };
DosOwnFile dos_own_file(const std::string &dos_name);
// dos_open for the program's own files: opens only what dos_own_file calls regular; found,
// when given, is what stood there.
int dos_open_own(const std::string &dos_name, DosOpenMode mode, DosOwnFile *found = nullptr);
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
// directory, flushes it, renames it over the old one; the new file keeps the old one's owner,
// mode and extended attributes. A read-only old file is not replaced, nor
// anything but a regular file, nor through a symbolic link unless the link and its file both
// belong to the running user (then the link stays and its file is replaced).
// On success returns 0 and, when new_handle is given, a handle open for reading on the new
// file, positioned after its last byte. On failure returns 1 and the old file is as it
// was. New files are spelt as given (upper case) unless a spelling exists on disk. The new file
// keeps the old one's owner, mode and DOS attributes; a file made new in a directory of another
// user's, by root, is that user's, of the directory's group, mode 0644.
int dos_replace_file(const std::string &dos_name, const void *data, std::size_t n, int *new_handle);
// The contents of a replace made a piece at a time, so that a large file is never held whole.
class DosContents {
  public:
    // The next piece, in memory of the contents' own until the next call; 0 after the last.
    virtual std::size_t next(const std::uint8_t *&piece) = 0;
    // Back to the first piece: a replace may write the contents twice.
    virtual void restart() = 0;
    // The contents could not all be had (a source read anew failed or changed): the replace
    // fails, the old file stays.
    virtual bool failed() const { return false; }

  protected:
    ~DosContents() = default;
};
int dos_replace_file(const std::string &dos_name, DosContents &contents, int *new_handle);
// dos_replace_file that first keeps the old file, when there is one, under a free numbered name
// beside it (TAMRO###.DB -> TAMRO###.001, TAMRO###.002 ...): kept is then its DOS name, also
// when the replace fails afterwards. Where the old file cannot be kept the replace fails.
int dos_replace_file_keeping_old(const std::string &dos_name, DosContents &contents,
                                 int *new_handle, std::string &kept);
// Moves the file to a free numbered name beside it, as above; 0 and its DOS name, or 1.
int dos_move_aside(const std::string &dos_name, std::string &kept);

// 0 deleted, 1 failed (missing, read-only, not allowed).
int dos_delete(const std::string &dos_name);
bool dos_file_exists(const std::string &dos_name);

} // namespace tvx
