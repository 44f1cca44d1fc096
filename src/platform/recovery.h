#pragma once
// The recovery file: where the notes go when the program must end and cannot save them.
#include <cstddef>
#include <string>

namespace tvx {

// Writes data to a new file in the user's state directory ($XDG_STATE_HOME/tamrovex, else
// ~/.local/state/tamrovex; made with mode 0700 when missing), named after the directory the
// notes belong to and the local time: "home_ann_letters.20250131-142203.DB" (a number follows
// the time when that name is taken). 0 and the file's path, or 1 (path: the state directory,
// or "" when there is none).
int recovery_write(const std::string &directory, const void *data, std::size_t n,
                   std::string &path);

} // namespace tvx
