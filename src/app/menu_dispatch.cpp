#include "app/menu_dispatch.h"

#include <cstdint>

#include "app/menu_bar.h"
#include "app/menu_commands.h"
#include "app/program.h"
#include "dialogs/messages.h"
#include "editor/list_view.h"
#include "platform/key_codes.h"
#include "store/directory_load.h"
#include "store/directory_state.h"
#include "store/edit_view.h"
#include "store/file_table.h"
#include "store/notes_db.h"

namespace tvx {
namespace {

constexpr std::uint16_t CloseKey = key::Esc;

// Runs the command of a pull-down item. Returns true when the pull-down closes afterwards.
bool run_item(int menu, int item) {
    const MenuItem &i = Menus[menu].items[item];
    run_command(i.command);
    return i.closes;
}

} // namespace

void select_menu(int menu) {
    normal_title(Menu.CurrentMenu);
    Menu.CurrentMenu = menu;
    highlight_title(Menu.CurrentMenu);
    open_pulldown();
    run_menu();
    show_footer(FooterOnMenuBar);
}

void run_menu() {
    do {
        pulldown_key();
        if (Keys.LastKey == key::Enter) {
            if (!has_pulldown(Menu.CurrentMenu)) {
                run_command(Menus[Menu.CurrentMenu].title_command);
                Keys.LastKey = CloseKey;
            } else if (run_item(Menu.CurrentMenu, Menu.CurrentItem)) {
                Keys.LastKey = CloseKey;
            }
        }
    } while (Keys.LastKey != CloseKey);
    if (Menu.PulldownOpen == 1)
        restore_current_pulldown();
    else
        Menu.PulldownOpen = 1;
    if (Directory.ListChanged == -1) redraw_list();
}

bool confirm_quit_save() {
    // The notes are saved whatever the database state; a table of blank notes writes no file.
    // A directory that could not be listed has no notes in the table to save or to lose.
    if (Files.ListingError != 0 || save_notes(1) == 0) return true;
    return ask_yes_no(msg::NotSavedExit) == 'Y';
}

void quit_command() {
    if (ask_yes_no(msg::ExitProgram) != 'Y') return;
    if (confirm_quit_save()) App.QuitFlag = 1;
}

int cancel_edits() {
    reset_edit_view();
    if (load_directory() != 0) { // closes the database open first
        App.QuitFlag = 1;
        return 1;
    }
    // The pull-down that ran this puts its saved cells back afterwards: have the list redrawn
    // over them too, or the discarded notes would show there again.
    Directory.ListChanged = -1;
    redraw_list();
    return 0;
}

} // namespace tvx
