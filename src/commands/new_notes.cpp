#include "commands/new_notes.h"

#include "dialogs/messages.h"
#include "dialogs/store_messages.h"
#include "screen/video_setup.h"
#include "store/directory_load.h"
#include "store/edit_view.h"
#include "store/notes_db.h"

namespace tvx {

Reaction new_notes_command() {
    if (ask_yes_no(msg::DeleteAllNotes) != 'Y') return Reaction::Stay;
    delete_notes_database();
    set_cursor_position(HomeCursorColumn, HomeCursorRow);
    load_directory_shown({.open_database = false});
    // The table is rebuilt with blank notes: the list must show them.
    return Reaction::RedrawList;
}

} // namespace tvx
