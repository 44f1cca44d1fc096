#include "commands/quit.h"

#include "commands/save.h"
#include "dialogs/messages.h"
#include "store/file_table.h"

namespace tvx {

bool confirm_quit_save(Reaction &reaction) {
    // The notes are saved whatever the database state; a table of blank notes writes no file.
    // A directory that could not be listed has no notes in the table to save or to lose.
    if (Files.ListingError != 0 || save_notes_asking(1, reaction)) return true;
    return ask_yes_no(msg::NotSavedExit) == 'Y';
}

Reaction quit_command() {
    if (ask_yes_no(msg::ExitProgram) != 'Y') return Reaction::Stay;
    Reaction reaction = Reaction::Stay;
    if (confirm_quit_save(reaction)) reaction |= Reaction::Quit;
    return reaction;
}

} // namespace tvx
