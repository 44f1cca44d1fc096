#pragma once
// Utilities, Delete Selected File.
namespace tvx {

// " Delete File ": asks for Y or N; on Y deletes the selected file, whose record stays with its
// note under the name "< Deleted > ". A file that cannot be deleted keeps its record and is
// reported. Every answer closes the pull-down (shell_close_pulldown).
void delete_selected_file();

} // namespace tvx
