#pragma once
// Options, Text Colors: the six colour pairs of the ConfigBlock stepped one number at a time,
// each change shown at once on the window.
#include "commands/reaction.h"

namespace tvx {

// " Modify Color Attributes ". Esc asks for the whole screen in the new colours (RedrawScreen);
// Stay before start-up has built the options or without memory for the window (0020 shown).
Reaction text_colors_command();

} // namespace tvx
