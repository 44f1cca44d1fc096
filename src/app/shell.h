#pragma once
// The shell's entry points that the rooms below may call back up: the menus' commands (the
// editor's F2, F3, F4 and Alt-C), the footer, and the few requests that touch the menu bar's own
// state, each a named call, so no room below writes the shell's records. Everything declared
// here is defined in app/.
namespace tvx {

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

// The footer label on the bottom frame line, which says what Esc does: "Esc-Edit" on the menu
// bar, "Esc-Menu" in the editor, "Esc-Exit" in a pull-down.
enum FooterMode : int { FooterOnMenuBar = 0, FooterInEditor = 1, FooterInPulldown = 2 };
void show_footer(int mode);

// The menus by their place on the bar, as app/menu_commands.cpp lists them.
enum MenuIndex : int { FileMenu, InformationMenu, PrintMenu, UtilitiesMenu, OptionsMenu, QuitMenu };

// The pull-down loop ends after the running command returns, as if Esc had been read.
void shell_close_pulldown();
// The whole screen drawn anew (in the colours now in force) with the list, and the title of the
// menu highlighted. Nothing under a pull-down is left to put back.
void shell_redraw_screen(int menu);
// The title of the current menu highlighted (the menu bar is active), or shown plain (editing).
void shell_highlight_current_title();
void shell_normal_current_title();

} // namespace tvx
