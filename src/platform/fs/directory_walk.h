#pragma once
// A walk over a tree of directories.
#include <functional>
#include <string>

namespace tvx {

// Calls visit with each directory of the tree at root (root first; below each directory its
// subdirectories in byte order of their names), never through a symbolic link. A directory
// that cannot be read is given to unreadable with the host's cause (an errno) instead, and
// nothing below it is visited.
void walk_directories(const std::string &root,
                      const std::function<void(const std::string &)> &visit,
                      const std::function<void(const std::string &, int)> &unreadable);

} // namespace tvx
