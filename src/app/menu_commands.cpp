#include "app/menu_commands.h"

#include "app/app_state.h"
#include "app/menu_dispatch.h"
#include "commands/cancel.h"
#include "commands/change_path.h"
#include "commands/new_notes.h"
#include "commands/quit.h"
#include "commands/save.h"
#include "dialogs/colour_editor.h"
#include "print/notes_report.h"
#include "print/printer_codes.h"
#include "store/directory_state.h"
#include "store/note_size.h"
#include "store/save_options.h"
#include "store/sort_criteria.h"
#include "utilities/copy_file.h"
#include "utilities/delete_file.h"
#include "utilities/file_attributes.h"
#include "utilities/file_browser.h"
#include "utilities/file_information.h"
#include "utilities/rename_file.h"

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

int menu_for_hot_letter(int key) {
    for (int menu = 0; menu < MenuCount; ++menu)
        if (key == Menus[menu].hot || key == Menus[menu].hot - 'A' + 'a') return menu;
    return -1;
}

namespace {

// What a command asked of the loop, done the way the loops read it for now: the list through
// ListChanged, the end through QuitFlag, the whole screen at once.
void act_on(Reaction reaction, int menu) {
    if (asks(reaction, Reaction::RedrawScreen)) shell_redraw_screen(menu);
    if (asks(reaction, Reaction::RedrawList)) Directory.ListChanged = -1;
    if (asks(reaction, Reaction::Quit)) App.QuitFlag = 1;
}

} // namespace

void run_command(Command command) {
    switch (command) {
    case C::None: break;
    case C::Save: act_on(save_command(), FileMenu); break;
    case C::Cancel: act_on(cancel_command(), FileMenu); break;
    case C::New: act_on(new_notes_command(), FileMenu); break;
    case C::ChangePath:
        Directory.ListChanged = 0; // a change of directory starts the list afresh
        act_on(change_path_command(), FileMenu);
        break;
    case C::FileInformation: show_file_statistics(); break;
    case C::DiskInformation: show_disk_information(); break;
    case C::SortCriteria: sort_criteria_dialog(); break;
    case C::FileAttributes: edit_file_attributes(); break;
    case C::PrintToDisk: print_notes_to_disk(); break;
    case C::PrintToPrinter: print_notes_to_printer(); break;
    case C::PrintSelectedNote: print_selected_note(); break;
    case C::PrinterSetReset: printer_set_reset(); break;
    case C::DeleteFile: delete_selected_file(); break;
    case C::CopyFile: copy_selected_file(); break;
    case C::RenameFile: rename_selected_file(); break;
    case C::BrowseFile: browse_selected_file(); break;
    case C::TextColors: colour_editor(); break;
    case C::SetupString: edit_printer_codes(); break;
    case C::NoteSize: note_size_dialog(); break;
    case C::SaveOptions: save_options(); break;
    case C::Quit: act_on(quit_command(), QuitMenu); break;
    }
}

} // namespace tvx
