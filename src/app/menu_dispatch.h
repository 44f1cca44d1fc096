#pragma once
// The menu bar's loop over the pull-downs.
#include "app/shell.h"

namespace tvx {
void select_menu(int menu);
void run_menu();
} // namespace tvx
