#pragma once
// The one-line input field of the path, file-name and printer-code prompts: a small overtype
// editor over the caller's zero-terminated buffer (at least maximum + 1 bytes). The caller draws
// the box and the current text, places and shows the cursor; column and row are the 1-based
// cursor position of buffer[position].
namespace tvx {

// 1 Enter with the position above 0, 0 Enter at position 0, -1 Esc. The buffer holds what the
// keys left in it.
int edit_field(char *buffer, int maximum, int column, int row, int position);

} // namespace tvx
