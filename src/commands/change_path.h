#pragma once
// File: Change Path (F3): the notes of the listed directory are saved, the user types another
// directory, and the list then shows that one (or the same one again).
#include "commands/reaction.h"

namespace tvx {

// A save that fails stays in the directory, the table and its notes untouched. The whole
// screen is drawn again when the new directory brings options of its own.
Reaction change_path_command();

} // namespace tvx
