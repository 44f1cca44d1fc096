#pragma once
// The new name that copy and rename read in their dialog box, as the typed text gives it.
#include <cstdint>
#include <string>

#include "store/file_table.h"

namespace tvx {

struct NewFileName {
    // The directory part as typed ("" for none), ending with its separator.
    std::string directory;
    // The final component as DOS keeps it (base name cut to 8, extension to 3), its letters as
    // typed: an existing file is looked up by it.
    std::string name;
    // The same in upper case: the DOS name, and the name a new file is given.
    std::string dos_name;
    // The record's name field of that final component, laid out as the directory scan does.
    std::uint8_t field[NameFieldSize] = {};
    // The final component is a DOS name (no second dot, no blank, no device name ...).
    bool valid = false;
};

// The host path's directory and final component: "/a/b.txt" -> "/a", "b.txt".
void split_host_path(const std::string &path, std::string &directory, std::string &name);

// Splits a typed name: the final component follows the last '\', '/' or ':'; its extension is
// its last '.' and at most three characters after it, its base name what precedes, cut to 8.
// A name with only a '.' after the base has no extension. "C:" is a directory name like any.
NewFileName parse_new_file_name(const std::string &typed);

} // namespace tvx
