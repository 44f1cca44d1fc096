#include "commands/cancel.h"

#include "dialogs/store_messages.h"
#include "editor/list_view.h"
#include "store/directory_load.h"
#include "store/edit_view.h"

namespace tvx {

Reaction cancel_command() {
    reset_edit_view();
    const LoadOutcome outcome = load_directory_shown(); // closes the database open first
    if (!outcome.loaded())
        return Reaction::Quit | (outcome.lists_nothing() ? Reaction::RedrawList : Reaction::Stay);
    // The list at once, for the editor; and again once a pull-down that ran this has put its
    // saved cells back, or the discarded notes would show there again.
    redraw_list();
    return Reaction::RedrawList;
}

} // namespace tvx
