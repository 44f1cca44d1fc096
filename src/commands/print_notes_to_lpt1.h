#pragma once
// Print Notes, Print Notes to Lpt1.
#include "commands/reaction.h"

namespace tvx {

// The whole table's report as one printer job between the On and the Off codes. Always Stay.
Reaction print_notes_to_lpt1_command();

} // namespace tvx
