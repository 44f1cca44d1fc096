#pragma once
#include "app/menu_state.h"
#include "app/shell.h"

namespace tvx {

void normal_item(int menu);
void highlight_item(int menu);
void open_pulldown();
void draw_pulldown(int menu);
void pulldown_key();
void next_menu();
void previous_menu();
void next_item();
void previous_item();
// Puts back what the open pull-down of CurrentMenu covers.
void restore_current_pulldown();

} // namespace tvx
