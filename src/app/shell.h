#pragma once
// The shell's entry points that the lower rooms may call back up: the menus' commands (the
// editor's F2, F3, F4 and Alt-C), the key read that fills Keys, and the whole-screen redraw after a
// change of directory or of colours. Nothing below app/ includes another header of app/ but the
// data-only ones.
namespace tvx {

// Menu bar (app/menu_bar.cpp).
int read_key();
void draw_main_screen();
// What Esc does, in the footer: "Esc-Edit" on the menu bar, "Esc-Menu" in the editor,
// "Esc-Exit" in a pull-down.
enum FooterMode : int { FooterOnMenuBar = 0, FooterInEditor = 1, FooterInPulldown = 2 };
void show_footer(int mode);
void normal_title(int menu);
void highlight_title(int menu);

// The commands of the menus (app/menu_commands.cpp), by name, so that the editor's shortcuts
// (F2, F3, F4, Alt-C) run the same ones.
// clang-format off
enum class Command {
    None,
    Save, Cancel, New, ChangePath,                                   // File
    FileInformation, DiskInformation, SortCriteria, FileAttributes,  // Information
    PrintToDisk, PrintToPrinter, PrintSelectedNote, PrinterSetReset, // Print Notes
    DeleteFile, CopyFile, RenameFile, BrowseFile,                    // Utilities
    TextColors, SetupString, NoteSize, SaveOptions,                  // Options
    Quit,
};
// clang-format on
void run_command(Command command);

// The list (editor/list_view.cpp), for the rooms below the editor.
void redraw_list();

} // namespace tvx
