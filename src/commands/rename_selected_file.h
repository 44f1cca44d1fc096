#pragma once
// Utilities, Rename Selected File.
#include "commands/reaction.h"

namespace tvx {

// " Rename File ": gives the selected file the name typed, which must not be another file's in
// any letter case; the record keeps its note under the new name and the table is sorted again.
// A name in another directory takes the note into that directory's database (1011 shown when
// it cannot) and leaves a deleted record. A rename asks for RedrawList | ClosePulldown; a name
// refused (4023 shown) or the dialog left gives Stay.
Reaction rename_selected_file_command();

} // namespace tvx
