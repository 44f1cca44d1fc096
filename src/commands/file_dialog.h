#pragma once
// The dialog of Delete, Copy and Rename Selected File: the selected file's record with the
// utilities' box open, and the new name that copy and rename read in it.
#include <cstdint>

#include "dialogs/box.h"
#include "utilities/new_file_name.h"

namespace tvx {

// The selected file's record with its box open; nullptr when the command cannot go on: an
// empty table, a "< Deleted > " record (deleted_message shown), or no backup for the box
// ("0020 - Not Enough Memory for this Function !" shown).
std::uint8_t *open_file_dialog(Box &box, const char *deleted_message);

// Draws the dialog's texts (title, the two labels, the selected name, the prompt), reads the
// name in the 12-character field after the second label and hides the cursor. Returns what
// edit_field returned: 1 with a name in out, 0 Enter at the start of the field, -1 Esc.
int read_new_file_name(const char *title, const char *from_label, const char *to_label,
                       const std::uint8_t *record, NewFileName &out);

} // namespace tvx
