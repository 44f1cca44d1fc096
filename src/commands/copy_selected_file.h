#pragma once
// Utilities, Copy Selected File.
#include "commands/reaction.h"

namespace tvx {

// " Copy File ": copies the selected file to the name typed; the copy gets a record of its own
// carrying the source's note, and the table is sorted again (RedrawList | ClosePulldown). A
// copy into another directory takes the note into that directory's database (ClosePulldown;
// 1011 shown when it cannot). An existing target is replaced only after "4021 - Overlay
// Existing File ?" is answered Y. A refusal, a failed copy (its message shown) or no memory
// give Stay.
Reaction copy_selected_file_command();

} // namespace tvx
