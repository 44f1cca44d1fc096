#pragma once
// The DOS file services over the host file system: the 8.3 view of a directory, files named by
// their DOS names, handles, attributes, dates, disk figures and the current directory. Each
// group has its own header and source file; this one brings them together.
#include "platform/dos_attributes.h"
#include "platform/dos_disks.h"
#include "platform/dos_handles.h"
#include "platform/dos_listing.h"
#include "platform/dos_names.h"
#include "platform/dos_types.h"

namespace tvx {

// Back to the start state (no listing, no open handles, no directory lock).
void dos_reset();

} // namespace tvx
