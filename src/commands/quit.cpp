#include "commands/quit.h"

#include "commands/save.h"
#include "dialogs/messages.h"
#include "store/file_table.h"
#include "store/notes_db.h"
#include "store/notes_recovery.h"

namespace tvx {

bool confirm_quit_save(Reaction &reaction) {
    // The notes are saved whatever the database state; a table of blank notes writes no file.
    // A directory that could not be listed has no notes in the table to save or to lose.
    if (Files.ListingError != 0 || save_notes_asking(1, reaction)) return true;
    if (ask_yes_no(msg::NotSavedExit) != 'Y') return false;
    // Ending all the same keeps what would be lost in a recovery file, as a signal does: standard
    // error names it at the end and the exit status says so.
    if (notes_unsaved()) keep_unsaved_notes();
    return true;
}

Reaction quit_command() {
    if (ask_yes_no(msg::ExitProgram) != 'Y') return Reaction::Stay;
    Reaction reaction = Reaction::Stay;
    if (confirm_quit_save(reaction)) reaction |= Reaction::Quit;
    return reaction;
}

} // namespace tvx
