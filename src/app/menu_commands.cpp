#include "app/menu_commands.h"

#include "app/menu_dispatch.h"
#include "commands/browse_selected_file.h"
#include "commands/change_setup_string.h"
#include "commands/copy_selected_file.h"
#include "commands/delete_selected_file.h"
#include "commands/disk_information.h"
#include "commands/file_attributes.h"
#include "commands/file_information.h"
#include "commands/note_size.h"
#include "commands/print_notes_to_disk.h"
#include "commands/print_notes_to_lpt1.h"
#include "commands/print_selected_note.h"
#include "commands/printer_set_reset.h"
#include "commands/rename_selected_file.h"
#include "commands/save_options.h"
#include "commands/sort_criteria.h"
#include "commands/text_colors.h"
#include "store/change_path.h"
#include "store/directory_state.h"
#include "store/notes_db.h"

namespace tvx {

using C = Command;

// clang-format off
const MenuEntry Menus[MenuCount] = {
    {"File", 'F', 3, {PulldownTop, PulldownBottom, 2, 27}, C::None, {
        {" Save              F2  ", C::Save, true},
        {" Cancel         ALT-C  ", C::Cancel, true},
        {" New                   ", C::New, true},
        {" Change Path ...   F3  ", C::ChangePath, true}}},
    {"Information", 'I', 10, {PulldownTop, PulldownBottom, 9, 40}, C::None, {
        {" File Information  F4  ", C::FileInformation, false},
        {" Disk Information      ", C::DiskInformation, false},
        {" Sort Criteria ...     ", C::SortCriteria, true},
        {" File Attributes ...   ", C::FileAttributes, false}}},
    {"Print Notes", 'P', 24, {PulldownTop, PulldownBottom, 23, 48}, C::None, {
        {" Print Notes to Disk   ", C::PrintToDisk, false},
        {" Print Notes to Lpt1   ", C::PrintToPrinter, false},
        {" Print Selected Note   ", C::PrintSelectedNote, false},
        {" Printer Set / Reset   ", C::PrinterSetReset, false}}},
    {"Utilities", 'U', 38, {PulldownTop, PulldownBottom, 37, 62}, C::None, {
        {" Delete Selected File  ", C::DeleteFile, false},
        {" Copy Selected File    ", C::CopyFile, false},
        {" Rename Selected File  ", C::RenameFile, false},
        {" Browse Selected File  ", C::BrowseFile, false}}},
    {"Options", 'O', 50, {PulldownTop, PulldownBottom, 49, 74}, C::None, {
        {" Text Colors ...       ", C::TextColors, true},
        {" Change Setup String ..", C::SetupString, true},
        {" Note Size ...         ", C::NoteSize, true},
        {" Save Options ...      ", C::SaveOptions, true}}},
    {"Quit", 'Q', 60, {0, 0, 0, 0}, C::Quit, {}},
};
// clang-format on

namespace {

// What the loops did for the commands before they returned reactions, until the loops act on
// them: the pull-down closed as by Esc, the list drawn when the menu closes, the whole screen.
void act_on(Reaction reaction, int menu) {
    if (asks(reaction, Reaction::RedrawList)) Directory.ListChanged = -1;
    if (asks(reaction, Reaction::RedrawScreen)) shell_redraw_screen(menu);
    if (asks(reaction, Reaction::ClosePulldown)) shell_close_pulldown();
}

} // namespace

int menu_for_hot_letter(int key) {
    for (int menu = 0; menu < MenuCount; ++menu)
        if (key == Menus[menu].hot || key == Menus[menu].hot - 'A' + 'a') return menu;
    return -1;
}

void run_command(Command command) {
    switch (command) {
    case C::None: break;
    case C::Save: save_notes(0); break;
    case C::Cancel: cancel_edits(); break;
    case C::New: delete_all_notes(); break;
    case C::ChangePath: change_path(); break;
    case C::FileInformation: act_on(file_information_command(), InformationMenu); break;
    case C::DiskInformation: act_on(disk_information_command(), InformationMenu); break;
    case C::SortCriteria: act_on(sort_criteria_command(), InformationMenu); break;
    case C::FileAttributes: act_on(file_attributes_command(), InformationMenu); break;
    case C::PrintToDisk: act_on(print_notes_to_disk_command(), PrintMenu); break;
    case C::PrintToPrinter: act_on(print_notes_to_lpt1_command(), PrintMenu); break;
    case C::PrintSelectedNote: act_on(print_selected_note_command(), PrintMenu); break;
    case C::PrinterSetReset: act_on(printer_set_reset_command(), PrintMenu); break;
    case C::DeleteFile: act_on(delete_selected_file_command(), UtilitiesMenu); break;
    case C::CopyFile: act_on(copy_selected_file_command(), UtilitiesMenu); break;
    case C::RenameFile: act_on(rename_selected_file_command(), UtilitiesMenu); break;
    case C::BrowseFile: act_on(browse_selected_file_command(), UtilitiesMenu); break;
    case C::TextColors: act_on(text_colors_command(), OptionsMenu); break;
    case C::SetupString: act_on(change_setup_string_command(), OptionsMenu); break;
    case C::NoteSize:
        // The list is drawn again after the menu only when this note size changed it.
        Directory.ListChanged = 0;
        act_on(note_size_command(), OptionsMenu);
        break;
    case C::SaveOptions: act_on(save_options_command(), OptionsMenu); break;
    case C::Quit: quit_command(); break;
    }
}

} // namespace tvx
