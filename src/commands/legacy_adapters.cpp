// Temporary: the commands over the functions that still tell their loop what to do through
// shared records. Each adapter runs one of them and turns what it left behind into the reaction:
// the two shell requests (a pull-down to close, the whole screen to draw anew) and a ListChanged
// of -1 (the list to draw again). Cancel and Quit, which wrote QuitFlag, return theirs here.
// This file goes once every command returns its own reaction.
#include "commands/legacy_adapters.h"

#include "app/shell.h"
#include "dialogs/colour_editor.h"
#include "dialogs/messages.h"
#include "print/notes_report.h"
#include "print/printer_codes.h"
#include "store/change_path.h"
#include "store/directory_load.h"
#include "store/directory_state.h"
#include "store/edit_view.h"
#include "store/file_table.h"
#include "store/note_size.h"
#include "store/notes_db.h"
#include "store/save_options.h"
#include "store/sort_criteria.h"
#include "utilities/copy_file.h"
#include "utilities/delete_file.h"
#include "utilities/file_attributes.h"
#include "utilities/file_browser.h"
#include "utilities/file_information.h"
#include "utilities/rename_file.h"

namespace tvx {
namespace {

// What the running command asked through the shell requests.
Reaction Requested = Reaction::Stay;

template <typename Run> Reaction adapt(Run run) {
    Requested = Reaction::Stay;
    run();
    Reaction reaction = Requested;
    Requested = Reaction::Stay;
    if (Directory.ListChanged == -1) reaction |= Reaction::RedrawList;
    return reaction;
}

} // namespace

void shell_close_pulldown() {
    Requested |= Reaction::ClosePulldown;
}

void shell_redraw_screen(int) {
    Requested |= Reaction::RedrawScreen;
}

Reaction save_command() {
    return adapt([] { save_notes(0); });
}

Reaction cancel_command() {
    reset_edit_view();
    // The load closes the database open first. A failed one has shown its message; the program
    // ends when the loop gets back to the menu bar.
    if (load_directory() != 0) return Reaction::Quit;
    return Reaction::RedrawList;
}

Reaction new_notes_command() {
    return adapt(delete_all_notes);
}

Reaction change_path_command() {
    return adapt(change_path);
}

Reaction file_information_command() {
    return adapt(show_file_statistics);
}

Reaction disk_information_command() {
    return adapt(show_disk_information);
}

Reaction sort_criteria_command() {
    return adapt(sort_criteria_dialog);
}

Reaction file_attributes_command() {
    return adapt(edit_file_attributes);
}

Reaction print_notes_to_disk_command() {
    return adapt(print_notes_to_disk);
}

Reaction print_notes_to_lpt1_command() {
    return adapt(print_notes_to_printer);
}

Reaction print_selected_note_command() {
    return adapt(print_selected_note);
}

Reaction printer_set_reset_command() {
    return adapt(printer_set_reset);
}

Reaction delete_selected_file_command() {
    return adapt(delete_selected_file);
}

Reaction copy_selected_file_command() {
    return adapt(copy_selected_file);
}

Reaction rename_selected_file_command() {
    return adapt(rename_selected_file);
}

Reaction browse_selected_file_command() {
    return adapt(browse_selected_file);
}

Reaction text_colors_command() {
    return adapt(colour_editor);
}

Reaction change_setup_string_command() {
    return adapt(edit_printer_codes);
}

Reaction note_size_command() {
    return adapt(note_size_dialog);
}

Reaction save_options_command() {
    return adapt(save_options);
}

Reaction quit_command() {
    if (ask_yes_no(msg::ExitProgram) != 'Y') return Reaction::Stay;
    // The notes are saved whatever the database state; a table of blank notes writes no file.
    // A directory that could not be listed has no notes in the table to save or to lose.
    if (Files.ListingError != 0 || save_notes(1) == 0) return Reaction::Quit;
    return ask_yes_no(msg::NotSavedExit) == 'Y' ? Reaction::Quit : Reaction::Stay;
}

} // namespace tvx
