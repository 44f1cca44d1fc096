#pragma once
// The DOS file services over the host file system: the 8.3 view of a directory, files named by
// their DOS names, handles, attributes, dates, disk figures and the current directory. Each
// group has its own header and source file; this one brings them together.
#include "platform/fs/dos_attributes.h"
#include "platform/fs/dos_disks.h"
#include "platform/fs/dos_handles.h"
#include "platform/fs/dos_listing.h"
#include "platform/fs/dos_names.h"
#include "platform/fs/dos_types.h"

namespace tvx {

// Back to the start state (no listing, no open handles, no directory lock).
void dos_reset();

} // namespace tvx
