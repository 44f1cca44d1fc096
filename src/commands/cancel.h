#pragma once
// File: Cancel (Alt-C): the notes as the database has them, every edit since the last save
// dropped.
#include "commands/reaction.h"

namespace tvx {

// A load that fails ends the program.
Reaction cancel_command();

} // namespace tvx
