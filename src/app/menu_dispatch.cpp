#include "app/menu_dispatch.h"

#include "app/menu_bar.h"
#include "app/program.h"
#include "dialogs/colour_editor.h"
#include "dialogs/messages.h"
#include "editor/edit_view.h"
#include "editor/list_view.h"
#include "platform/key_codes.h"
#include "print/notes_report.h"
#include "print/printer_codes.h"
#include "store/change_path.h"
#include "store/file_table.h"
#include "store/note_size.h"
#include "store/notes_db.h"
#include "store/save_options.h"
#include "store/sort_criteria.h"
#include "utilities/copy_file.h"
#include "utilities/delete_file.h"
#include "utilities/file_attributes.h"
#include "utilities/file_browser.h"
#include "utilities/file_information.h"
#include "utilities/rename_file.h"

namespace tvx {
namespace {

constexpr std::uint16_t CloseKey = key::Esc;

// The command of each pull-down item, by menu * 4 + item, and whether the pull-down closes
// when it returns. An item whose command is not there yet does nothing.
struct MenuCommand {
    void (*run)();
    bool closes;
};

constexpr MenuCommand MenuCommands[MenuCount * ItemsPerMenu - ItemsPerMenu] = {
    // File
    {[] { save_notes(0); }, true},
    {[] { cancel_edits(); }, true},
    {[] { delete_all_notes(); }, true},
    {[] { change_path(); }, true},
    // Information
    {show_file_statistics, false},
    {show_disk_information, false},
    {sort_criteria_dialog, true},
    {edit_file_attributes, false},
    // Print Notes
    {print_notes_to_disk, false},
    {print_notes_to_printer, false},
    {print_selected_note, false},
    {printer_set_reset, false},
    // Utilities: the commands that close set the close key themselves
    {delete_selected_file, false},
    {copy_selected_file, false},
    {rename_selected_file, false},
    {browse_selected_file, false},
    // Options
    {colour_editor, true},
    {edit_printer_codes, true},
    {[] { note_size_dialog(); }, true},
    {[] { save_options(); }, true},
};

// Runs the command of a pull-down item. Returns true when the pull-down closes afterwards.
bool run_command(int menu, int item) {
    const MenuCommand &c = MenuCommands[menu * ItemsPerMenu + item];
    if (c.run) c.run();
    return c.closes;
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
        if (Keys.LastKey == key::Enter) {
            if (Menu.CurrentMenu == QuitMenu) {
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
    open_notes_db(); // closes the one open first
    if (load_file_table() != 0) {
        App.QuitFlag = 1;
        return 1;
    }
    if (match_notes() == 1) {
        App.QuitFlag = 1;
        return 1;
    }
    // The pull-down that ran this puts its saved cells back afterwards: have the list redrawn
    // over them too, or the discarded notes would show there again.
    App.ListChanged = -1;
    redraw_list();
    return 0;
}

} // namespace tvx
