#pragma once
// What is left of the shell's entry points for the rooms below: the two requests that Change
// Path, Text Colors, Delete, Copy and Rename still make while they do not yet return their
// reaction. commands/legacy_adapters.cpp defines them and turns them into reactions; this
// header goes with that file.
#include "app/menu_state.h"

namespace tvx {

// The pull-down that ran the command closes after it.
void shell_close_pulldown();
// The whole screen is drawn anew after the command, with the list.
void shell_redraw_screen(int menu);

} // namespace tvx
