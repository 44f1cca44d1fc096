#pragma once
// The menus' commands by the names their rows give them, each returning what the loop that ran
// it must do next. For now commands/legacy_adapters.cpp defines them over the functions that
// still report through shared records; each command's own header replaces this one.
#include "commands/reaction.h"

namespace tvx {

// File
Reaction save_command();
Reaction cancel_command();
Reaction new_notes_command();
Reaction change_path_command();
// The Quit title
Reaction quit_command();

} // namespace tvx
