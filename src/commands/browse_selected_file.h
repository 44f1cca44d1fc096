#pragma once
// Utilities, Browse Selected File.
#include "commands/reaction.h"

namespace tvx {

// " Browse File ": the selected file's bytes, 57 x 17 a page, each byte shown as its glyph;
// Down or PgDn shows the next page, Esc ends. Forwards only; the end beeps. Always Stay.
Reaction browse_selected_file_command();

} // namespace tvx
