#pragma once
// Options, Save Options.
#include "commands/reaction.h"

namespace tvx {

// " Press Enter when Ready ": the path of the options file, offered as it was last read or
// saved; Enter and Esc alike save the options to what the field holds. A file that cannot be
// written shows "1012 - Error While Saving Options !" and the old one stands; no memory for the
// prompt shows 0020 and saves nothing. Always Stay.
Reaction save_options_command();

} // namespace tvx
