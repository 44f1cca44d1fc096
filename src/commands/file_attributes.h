#pragma once
// Information, File Attributes: the DOS attribute bits of the selected file.
#include "commands/reaction.h"

namespace tvx {

// " File Attributes ": the selected file's read-only, system, hidden and archive bits as they
// are (Current) and as the user marks them (New, starting empty); Enter writes the new set when
// it differs ("4011" shown when only the read-only bit could be kept), Esc leaves the file as
// it was. Always Stay.
Reaction file_attributes_command();

} // namespace tvx
