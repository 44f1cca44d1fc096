#include "app/menu_dispatch.h"

#include "app/menu_bar.h"
#include "app/program.h"
#include "dialogs/messages.h"
#include "editor/edit_view.h"
#include "editor/list_view.h"
#include "store/file_table.h"
#include "store/notes_db.h"

namespace tvx {
namespace {

constexpr std::uint16_t CloseKey = 27;

// Runs the command of a pull-down item. Returns true when the pull-down closes afterwards.
bool run_command(int menu, int item) {
    switch (menu * 4 + item) {
    case 0: // Save
        save_notes(0);
        return true;
    case 1: // Cancel
        cancel_edits();
        return true;
    case 2: // New
        delete_all_notes();
        return true;
    case 3: // Change Path: comes with the change of directory
        return true;
    case 6: // Sort Criteria: comes with the sort dialog
        return true;
    case 16: // Text Colors
    case 17: // Change Setup String
    case 18: // Note Size
    case 19: // Save Options
        return true;
    default: // the information boxes, printing and the file utilities stay open
        return false;
    }
}

} // namespace

void select_menu(int menu) {
    normal_title(Menu.CurrentMenu);
    Menu.CurrentMenu = menu;
    highlight_title(Menu.CurrentMenu);
    open_pulldown();
    run_menu();
    show_footer(0);
}

void run_menu() {
    do {
        pulldown_key();
        if (Keys.LastKey == 13) {
            if (Menu.CurrentMenu == 5) {
                quit_command();
                Keys.LastKey = CloseKey;
            } else if (run_command(Menu.CurrentMenu, Menu.CurrentItem)) {
                Keys.LastKey = CloseKey;
            }
        }
    } while (Keys.LastKey != CloseKey);
    if (Menu.PulldownOpen == 1)
        restore_current_pulldown();
    else
        Menu.PulldownOpen = 1;
    if (App.ListChanged == -1) redraw_list();
}

bool confirm_quit_save() {
    // The notes are saved whatever the database state; a table of blank notes writes no file.
    if (save_notes(1) == 0) return true;
    return ask_yes_no(msg::NotSavedExit) == 'Y';
}

void quit_command() {
    if (ask_yes_no(msg::ExitProgram) != 'Y') return;
    if (confirm_quit_save()) App.QuitFlag = 1;
}

int cancel_edits() {
    reset_edit_view();
    open_notes_db(); // closes the one open first
    if (load_file_table() != 0) {
        App.QuitFlag = 1;
        return 1;
    }
    if (match_notes() == 1) {
        App.QuitFlag = 1;
        return 1;
    }
    redraw_list();
    return 0;
}

} // namespace tvx
