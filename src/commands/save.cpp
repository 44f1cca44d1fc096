#include "commands/save.h"

#include "dialogs/messages.h"
#include "dialogs/store_messages.h"
#include "platform/terminal/terminal.h"
#include "screen/video_setup.h"
#include "store/notes_db.h"

namespace tvx {

namespace {

// Nobody is asked once the program must end: the file's text of a clash stays.
ClashAnswer ask_about_clash() {
    if (!Video.grid || terminal_termination_requested()) return ClashAnswer::NobodyAsked;
    return ask_yes_no(msg::NotesChanged) == 'Y' ? ClashAnswer::Merge : ClashAnswer::KeepApart;
}

} // namespace

bool save_notes_asking(int compact, Reaction &reaction) {
    const SaveOutcome outcome = save_notes(compact, ask_about_clash);
    if (outcome.list_changed) reaction |= Reaction::RedrawList;
    show_save_outcome(outcome);
    return outcome.saved();
}

Reaction save_command() {
    Reaction reaction = Reaction::Stay;
    save_notes_asking(0, reaction);
    return reaction;
}

} // namespace tvx
