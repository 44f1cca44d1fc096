#pragma once
// Quit: "0015 - Exit TAMROVEX ?", and the notes saved before the program ends.
#include "commands/reaction.h"

namespace tvx {

Reaction quit_command();
// The save of a confirmed Quit: true when the program may end (saved, or the user said to end
// all the same after "0016 - Notes Not Saved ! Exit Anyway ?", which keeps the notes not saved
// in a recovery file).
bool confirm_quit_save(Reaction &reaction);

} // namespace tvx
