#include "store/change_path.h"

#include <string>

#include "app/shell.h"
#include "dialogs/messages.h"
#include "platform/critical.h"
#include "platform/dosfs.h"
#include "screen/video_setup.h"
#include "store/config_file.h"
#include "store/directory_load.h"
#include "store/directory_state.h"
#include "store/edit_view.h"
#include "store/file_table.h"
#include "store/notes_db.h"
#include "store/path_prompt.h"
#include "store/path_text.h"

namespace tvx {

namespace {

// A directory with an options file of its own brings its whole ConfigBlock, and the screen is
// drawn again in its colours.
void take_directory_options() {
    int handle = open_config_file();
    if (handle <= 0) return;
    if (Directory.ConfigHandle > 0) dos_close(Directory.ConfigHandle);
    Directory.ConfigHandle = handle;
    read_config(); // without memory for it (1001 shown) the block in force stays
    shell_redraw_screen(FileMenu);
}

// Makes the typed path the current directory. 0 changed; 1 the same directory, or refused.
// The path is looked up as it was typed: only where it resolves tells whether it is the
// directory listed, since "Foo" beside "foo" is another directory.
int change_to(const char *input) {
    std::string typed = field_to_path(input);
    if (dos_change_directory(typed) != 0) {
        if (CriticalErrorFlag == 'Y')
            CriticalErrorFlag = 'N'; // the critical-error box has said it
        else
            show_error(msg::InvalidPath);
        return 1;
    }
    // A directory that may be entered but not listed is refused like a missing one: its files,
    // and so its notes, are unknown.
    if (int cause = dos_check_listing()) {
        dos_set_current_directory(Directory.CurrentPath);
        show_error(listing_failure(cause).c_str());
        return 1;
    }
    std::string now;
    if (dos_get_current_directory(now) != 0 || now == Directory.CurrentPath) return 1;
    select_drive();
    Directory.CurrentPath = now;
    show_new_path();
    return 0;
}

} // namespace

int change_path() {
    Directory.ListChanged = 0;
    // The notes must be on disk before the table goes; a save that fails keeps the directory,
    // the table and its notes as they are (1011 has been shown). A directory that could not be
    // listed has none in the table, and is left without a save.
    if (Files.ListingError == 0 && save_notes(1) != 0) return 1;
    if (Directory.NotesHandle > 0) dos_close(Directory.NotesHandle);
    Directory.NotesHandle = -1;
    release_file_table();
    if (enter_new_path() != 0) {
        // The same directory again, as it was just saved.
        if (load_directory() != 0) return 1;
        Directory.ListChanged = -1;
        return 1;
    }
    reset_edit_view();
    set_cursor_position(HomeCursorColumn, HomeCursorRow);
    if (load_directory() != 0) return 1;
    take_directory_options();
    Directory.ListChanged = -1;
    return 0;
}

int enter_new_path() {
    Box box;
    if (!open_path_prompt(box)) return 1;
    char input[PathFieldSize + 1];
    int result = 1;
    if (run_path_prompt(box, " Enter New Path Name ", box_colours().BorderColor,
                        Directory.CurrentPath, input) == 1)
        result = change_to(input);
    cursor_off();
    box.close();
    return result;
}

int select_drive() {
    if (CriticalErrorFlag != 'Y') return 0;
    CriticalErrorFlag = 'N';
    return 1;
}

} // namespace tvx
