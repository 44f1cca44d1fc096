#pragma once
// Utilities, Delete Selected File.
#include "commands/reaction.h"

namespace tvx {

// " Delete File ": asks for Y or N; on Y deletes the selected file, whose record stays with its
// note under the name "< Deleted > " (RedrawList). A file that cannot be deleted keeps its
// record and is reported (4024). Every answer closes the pull-down (ClosePulldown); a deleted
// record (4020) or no memory for the box (0020) gives Stay.
Reaction delete_selected_file_command();

} // namespace tvx
