#pragma once
// Options, Note Size.
#include "commands/reaction.h"

namespace tvx {

// " Note Size ": the current size and up to three digits of a new one. Enter applies it (a
// shorter one only after "5032 - Note Data May be Lost!" is answered Y, one above 255 refused
// with 5031) and asks for the list drawn again once the table has the new size (RedrawList);
// Esc, 0 digits, the size in use, a refusal or no memory (0020 shown) give Stay.
Reaction note_size_command();

} // namespace tvx
