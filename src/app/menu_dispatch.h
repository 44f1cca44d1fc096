#pragma once
// The menu bar's loop over the pull-downs, and the commands that end or undo the session: Quit
// and Cancel.
#include "app/shell.h"

namespace tvx {
void select_menu(int menu);
void run_menu();
// The Quit confirmation of the pull-down loop.
void quit_command();
// The save of a confirmed Quit: true when the program may end (saved, or the user said to end
// all the same after "0016 - Notes Not Saved ! Exit Anyway ?").
bool confirm_quit_save();
// Cancel (Alt-C): the notes as the database has them.
int cancel_edits();
} // namespace tvx
