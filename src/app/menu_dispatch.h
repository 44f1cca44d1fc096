#pragma once
// The loops that run the menus' commands and act on what each returns: the pull-down loop,
// and the editor's shortcut keys, which run the rows of the same table.
#include "app/menu_commands.h"

namespace tvx {

// Runs the command of a row, every loop's way: a command that changed the list leaves it to be
// drawn again at the end of each later pull-down loop (MenuState::ListStale).
Reaction run_row(const CommandRow &row);
// Opens the pull-down of `menu` from the menu bar (a hot letter) and runs it.
void select_menu(int menu);
// The pull-down loop, until Esc or a command that closes it.
void run_menu();
// The keyboard to the note editor until Esc: no title highlighted meanwhile, the shortcut keys
// of the rows run their commands, and the menu bar active again afterwards.
void run_editor();

} // namespace tvx
