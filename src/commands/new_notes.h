#pragma once
// File: New: every note of the listed directory deleted, its database with them, once the user
// has said yes to "1021 - All Note Data Will be Deleted !".
#include "commands/reaction.h"

namespace tvx {

Reaction new_notes_command();

} // namespace tvx
