#pragma once
// Print Notes, Print Selected Note.
#include "commands/reaction.h"

namespace tvx {

// The selected file's entry as one printer job, continuing the page of the note printed so
// before. Always Stay.
Reaction print_selected_note_command();

} // namespace tvx
