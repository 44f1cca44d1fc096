#pragma once
// What the information boxes show: one file's directory entry, and the label of the file
// system that holds the current directory.
#include <string>

#include "platform/fs/dos_types.h"

namespace tvx {

// The directory entry of one file of the current directory by its DOS name, as find first
// gives it with hidden and system files included: 0, or 1 when no regular file has that name.
int dos_find_file(const std::string &dos_name, DosEntry &out);
// When the file a DOS name stands for was last written, in nanoseconds since 1970 (to tell
// which of two files changed last): 0, or 1 when it is not there.
int dos_modified_time(const std::string &dos_name, long long &nanoseconds);
// The same for its status change time (ctime): also an extended attribute written moves it.
int dos_changed_time(const std::string &dos_name, long long &nanoseconds);

// The label of the file system holding the current directory: the name of the link in the
// label directory (/dev/disk/by-label) that leads to its device, "\x20" escapes decoded; ""
// when there is none.
std::string dos_disk_label();

} // namespace tvx
