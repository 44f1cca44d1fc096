#pragma once
// The recovery file: where the notes go when the program must end and cannot save them.
#include <cstddef>
#include <string>

namespace tvx {

// $XDG_STATE_HOME/tamrovex, else ~/.local/state/tamrovex; "" when there is no home directory.
std::string state_directory();
// Makes every missing directory of the path, mode 0700. True when it is a directory now.
bool make_directories(const std::string &path);
// Writes all n bytes, again after an interruption. False on failure (errno set).
bool write_all(int fd, const void *data, std::size_t n);
// The whole file at a host path (a link is not followed): 0 and its bytes, or 1 (bytes empty).
int read_whole_file(const std::string &path, std::string &bytes);
// Replaces the file at a host path: writes bytes to path + ".new" (mode 0600), flushes it to the
// disk when sync, renames it over path. 0, or 1 with errno set and nothing left aside.
int write_aside_and_rename(const std::string &path, const std::string &bytes, bool sync);

// Writes data to a new file in the user's state directory ($XDG_STATE_HOME/tamrovex, else
// ~/.local/state/tamrovex; made with mode 0700 when missing), named after the directory the
// notes belong to and the local time: "home_ann_letters.20250131-142203.DB" (a number follows
// the time when that name is taken). 0 and the file's path, or 1 (path: the state directory,
// or "" when there is none).
int recovery_write(const std::string &directory, const void *data, std::size_t n,
                   std::string &path);

// What the program remembers of a directory between runs, one file of each kind for each
// directory in the "memory" folder of the state directory. 0 and its bytes; 1 when there is
// none or it cannot be read (bytes empty).
int memory_read(const std::string &directory, const char *kind, std::string &bytes);
// Replaces it (written aside, then renamed): 0, or 1 with errno set.
int memory_write(const std::string &directory, const char *kind, const std::string &bytes);

} // namespace tvx
