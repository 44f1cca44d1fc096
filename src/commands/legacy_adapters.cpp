// Temporary: the commands over the functions that still tell their loop what to do through
// shared records. Each adapter runs one of them and turns what it left behind into the reaction:
// the two shell requests (a pull-down to close, the whole screen to draw anew) and a ListChanged
// of -1 (the list to draw again). Cancel and Quit, which wrote QuitFlag, return theirs here.
// This file goes once every command returns its own reaction.
#include "commands/legacy_adapters.h"

#include "app/shell.h"
#include "dialogs/messages.h"
#include "store/change_path.h"
#include "store/directory_load.h"
#include "store/directory_state.h"
#include "store/edit_view.h"
#include "store/file_table.h"
#include "store/notes_db.h"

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

Reaction quit_command() {
    if (ask_yes_no(msg::ExitProgram) != 'Y') return Reaction::Stay;
    // The notes are saved whatever the database state; a table of blank notes writes no file.
    // A directory that could not be listed has no notes in the table to save or to lose.
    if (Files.ListingError != 0 || save_notes(1) == 0) return Reaction::Quit;
    return ask_yes_no(msg::NotSavedExit) == 'Y' ? Reaction::Quit : Reaction::Stay;
}

} // namespace tvx
