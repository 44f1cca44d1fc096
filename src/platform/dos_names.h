#pragma once
// DOS 8.3 names of host names: valid names kept, the others mangled as Samba does.
#include <string>
#include <vector>

namespace tvx {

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

} // namespace tvx
