#pragma once
// Print Notes, Print Notes to Disk.
#include "commands/reaction.h"

namespace tvx {

// The whole table's report to "TAMRO###.PRT" under the status box " Printing "; a report that
// cannot be written shows "3011" and leaves the old file. Always Stay.
Reaction print_notes_to_disk_command();

} // namespace tvx
