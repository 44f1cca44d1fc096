#include "commands/new_notes.h"

#include <cstdint>

#include "commands/save.h"
#include "dialogs/messages.h"
#include "dialogs/store_messages.h"
#include "platform/base/clock.h"
#include "platform/fs/dos_stamp.h"
#include "platform/terminal/terminal.h"
#include "screen/video_setup.h"
#include "store/directory_load.h"
#include "store/disk_look.h"
#include "store/edit_view.h"
#include "store/notes_db.h"
#include "store/notes_follow.h"

namespace tvx {

namespace {

// The look at the database before New deletes it, again while another program writes it (as
// long as a save waits for one).
NewNotesCheck look_before_deleting() {
    const std::uint64_t deadline = clock_now_ms() + WriterWaitMs;
    for (;;) {
        const NewNotesCheck check = check_new_notes();
        if (check != NewNotesCheck::BeingWritten || clock_now_ms() >= deadline ||
            terminal_termination_requested())
            return check;
        if (!clock_skip_virtual(LookPauseMs)) dos_pause_for_writer();
    }
}

} // namespace

Reaction new_notes_command() {
    if (ask_yes_no(msg::DeleteAllNotes) != 'Y') return Reaction::Stay;
    switch (look_before_deleting()) {
    case NewNotesCheck::Delete: break;
    case NewNotesCheck::BeingWritten:
    case NewNotesCheck::Unreadable:
        // Nothing of another program's is deleted unseen.
        show_error(msg::NotesSaveError);
        return Reaction::Stay;
    case NewNotesCheck::AskFirst: {
        // The file holds notes this side never loaded: they stay unless the user says so.
        if (ask_yes_no(msg::NotesChanged) != 'Y') return Reaction::Stay;
        const SaveOutcome saved = save_waiting(clear_notes_merged, true);
        show_save_outcome(saved);
        if (!saved.saved()) return Reaction::RedrawList;
        reset_edit_view();
        skip_following_once();
        set_cursor_position(HomeCursorColumn, HomeCursorRow);
        load_directory_shown();
        return Reaction::RedrawList;
    }
    }
    delete_notes_database();
    set_cursor_position(HomeCursorColumn, HomeCursorRow);
    load_directory_shown({.open_database = false});
    // The table is rebuilt with blank notes: the list must show them.
    return Reaction::RedrawList;
}

} // namespace tvx
