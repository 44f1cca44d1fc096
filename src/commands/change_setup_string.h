#pragma once
// Options, Change Setup String: the " Enter Printer Setup String " box, the nine On and nine
// Off printer codes typed as decimal numbers of up to three characters into the ConfigBlock.
#include "commands/reaction.h"

namespace tvx {

// Enter moves on to the next field (taking what was typed), Esc ends. Always Stay.
Reaction change_setup_string_command();

} // namespace tvx
