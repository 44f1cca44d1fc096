#pragma once
// The menus' commands by the names their rows give them, each returning what the loop that ran
// it must do next. For now commands/legacy_adapters.cpp defines them over the functions that
// still report through shared records; each command's own header replaces this one.
#include "commands/reaction.h"

namespace tvx {

// File
Reaction save_command();
Reaction cancel_command();
Reaction new_notes_command();
Reaction change_path_command();
// Information
Reaction file_information_command();
Reaction disk_information_command();
Reaction sort_criteria_command();
Reaction file_attributes_command();
// Print Notes
Reaction print_notes_to_disk_command();
Reaction print_notes_to_lpt1_command();
Reaction print_selected_note_command();
Reaction printer_set_reset_command();
// Utilities
Reaction delete_selected_file_command();
Reaction copy_selected_file_command();
Reaction rename_selected_file_command();
Reaction browse_selected_file_command();
// Options
Reaction text_colors_command();
Reaction change_setup_string_command();
Reaction note_size_command();
Reaction save_options_command();
// The Quit title
Reaction quit_command();

} // namespace tvx
