#pragma once
// Utilities, Copy Selected File.
namespace tvx {

// " Copy File ": copies the selected file to the name typed; the copy gets a record of its own
// carrying the source's note, and the table is sorted again. The copy is written beside its
// target and takes the name only when complete; an existing target is replaced only after
// "4021 - Overlay Existing File ?" is answered Y. A copy closes the pull-down
// (shell_close_pulldown).
void copy_selected_file();

} // namespace tvx
