#pragma once
// The menu bar and its pull-downs: the main screen drawn, titles and items shown plain or
// highlighted, and the moves between them.
#include "app/menu_state.h"
#include "app/shell.h"
#include "dialogs/key_input.h"

namespace tvx {

// The main screen: frame, titles, path line and footer, in the colours of the ConfigBlock.
void draw_main_screen();
void normal_title(int menu);
void highlight_title(int menu);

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
