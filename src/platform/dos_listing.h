#pragma once
// The listing of the current directory and the lookup of DOS names in it.
#include <string>
#include <vector>

#include "platform/dos_types.h"

namespace tvx {

// Find first / find next over the current directory, attribute mask 6: every regular file
// (and link to one), hidden and system ones included, never a directory. Entries come in byte
// order of their host names, each with a unique DOS name (the collision rule). The listing is
// also remembered as the current directory's view, which the name lookups below use. The
// temporary files of a replace are never listed; those no live program holds are removed.
// Returns 0, or 1 when the directory cannot be read.
int dos_find_files(std::vector<DosEntry> &out);

// The host name a DOS name stands for in the current directory: the file the last listing
// showed under that name; else the exact spelling if it exists; else the first
// case-insensitive match in byte order; else the name itself (a file yet to be created).
std::string dos_resolve(const std::string &dos_name);

} // namespace tvx
