#include "app/program.h"

#include <cstdint>

#include "app/menu_bar.h"
#include "app/menu_commands.h"
#include "app/menu_dispatch.h"
#include "app/startup_load.h"
#include "commands/save.h"
#include "dialogs/critical_error.h"
#include "dialogs/key_input.h"
#include "dialogs/logo_box.h"
#include "dialogs/messages.h"
#include "dialogs/store_messages.h"
#include "editor/list_view.h"
#include "platform/fs/dos_listing.h"
#include "platform/fs/dosfs.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/terminal.h"
#include "screen/video_setup.h"
#include "store/config_file.h"
#include "store/directory_state.h"
#include "store/file_table.h"
#include "store/notes_db.h"
#include "store/notes_recovery.h"

namespace tvx {
namespace {

void move_title(int step) {
    normal_title(Menu.CurrentMenu);
    Menu.CurrentMenu = (Menu.CurrentMenu + step + MenuCount) % MenuCount;
    highlight_title(Menu.CurrentMenu);
}

} // namespace

void save_start_directory() {
    dos_get_current_directory(App.StartDirectory);
}

void read_current_path() {
    dos_get_current_directory(Directory.CurrentPath);
}

void restore_start_directory() {
    // A start directory that is gone is left alone: the process ends here anyway.
    if (!App.StartDirectory.empty()) dos_set_current_directory(App.StartDirectory);
}

void main_loop() {
    for (;;) {
        if (terminal_termination_requested()) {
            // A terminating signal or the terminal gone: end as a confirmed Quit does. Notes that
            // cannot be saved go to a recovery file instead of being lost; with nothing unsaved
            // there is nothing to keep (a database only viewed read only is on disk as it was).
            // Nobody is asked about a clash now: the file's text stays.
            // A file another program is writing is waited for once more, bounded.
            const SaveOutcome saved = save_notes_waiting(1);
            show_save_outcome(saved);
            if (!saved.saved() && notes_unsaved()) keep_unsaved_notes();
            App.QuitFlag = 1;
            return;
        }
        const int key = read_key();
        if (int menu = menu_for_hot_letter(key); menu >= 0) {
            select_menu(menu);
        } else {
            switch (key) {
            case key::Enter:
                if (has_pulldown(Menu.CurrentMenu)) {
                    open_pulldown();
                    run_menu();
                    show_footer(FooterOnMenuBar);
                } else if (asks(run_row(Menus[Menu.CurrentMenu].title), Reaction::Quit)) {
                    App.QuitFlag = 1; // the Quit title, confirmed
                }
                break;
            case key::Esc:
                show_footer(FooterInEditor);
                run_editor();
                break;
            case key::Left: move_title(-1); break;
            case key::Right: move_title(1); break;
            default: break;
            }
        }
        if (App.QuitFlag == 1) return;
    }
}

void shut_down() {
    release_file_table();
    cursor_on();
    close_directory_files();
    clear_screen();
    restore_start_directory();
    remove_critical_error_handler();
}

namespace {
int start_up() {
    clear_screen();
    save_start_directory();
    read_current_path();
    install_critical_error_handler();
    // The directory is listed while the logo shows; the load takes the listing at its end.
    dos_begin_listing(true);
    // Before the screen exists a message is kept for standard error.
    if (const ConfigResult read = load_config(); read != ConfigResult::Done) {
        for (const std::string &text : config_messages(read))
            show_error(text.c_str());
        return 1;
    }
    video_setup();
    // The load runs while the logo shows; what it has to say is said once the logo has gone.
    logo_box({.begin = begin_startup_load, .ended = startup_load_ended});
    draw_main_screen();
    if (!show_startup_load().loaded()) return 1;
    redraw_list();
    return 0;
}
} // namespace

int run_program() {
    int status = 0;
    if (start_up() == 0) {
        run_editor();
        main_loop();
    } else {
        status = 1;
    }
    shut_down();
    terminal_flush();
    terminal_restore();
    // A recovery file a later save made needless was said, but the notes are saved.
    if (notes_only_kept_apart()) status = UnsavedNotesStatus;
    return status;
}

} // namespace tvx
