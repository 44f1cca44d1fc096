#pragma once
// Utilities, Rename Selected File.
namespace tvx {

// " Rename File ": gives the selected file the name typed, which must not be another file's in
// any letter case; the record keeps its note under the new name and the table is sorted again.
// A rename closes the pull-down (shell_close_pulldown).
void rename_selected_file();

} // namespace tvx
