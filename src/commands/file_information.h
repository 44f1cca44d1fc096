#pragma once
// Information, File Information (F4).
#include "commands/reaction.h"

namespace tvx {

// " File Statistics ": name, size, date and time of the selected file, until a key is pressed;
// nothing when the directory holds no such file (a deleted record) or there is no memory for
// the box. Changes nothing: always Stay.
Reaction file_information_command();

} // namespace tvx
