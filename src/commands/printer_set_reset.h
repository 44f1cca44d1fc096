#pragma once
// Print Notes, Printer Set / Reset.
#include "commands/reaction.h"

namespace tvx {

// The Off codes after the On codes were sent, else the On codes, as one printer job. Always
// Stay.
Reaction printer_set_reset_command();

} // namespace tvx
