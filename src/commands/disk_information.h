#pragma once
// Information, Disk Information.
#include "commands/reaction.h"

namespace tvx {

// " Disk Information ": label, drive, size, size of the listed files, free space, until a key is
// pressed; nothing when the disk's figures cannot be had or there is no memory for the box.
// Changes nothing: always Stay.
Reaction disk_information_command();

} // namespace tvx
