#pragma once
// The menu bar and its pull-downs: the main screen drawn, titles and items shown plain or
// highlighted, and the moves between them.
#include "app/menu_state.h"

namespace tvx {

// The main screen: frame, titles, path line and footer, in the colours of the ConfigBlock.
void draw_main_screen();
// The whole screen drawn anew (in the colours now in force) with the list, and `menu` the
// current one with its title highlighted. Nothing under a pull-down is left to put back.
void redraw_screen(int menu);

// The footer label on the bottom frame line, which says what Esc does: "Esc-Edit" on the menu
// bar, "Esc-Menu" in the editor, "Esc-Exit" in a pull-down.
enum FooterMode : int { FooterOnMenuBar = 0, FooterInEditor = 1, FooterInPulldown = 2 };
void show_footer(int mode);
void normal_title(int menu);
void highlight_title(int menu);

void normal_item(int menu);
void highlight_item(int menu);
void open_pulldown();
void draw_pulldown(int menu);
// Reads a key of the pull-down loop and makes the moves of the arrows; returns the key.
int pulldown_key();
void next_menu();
void previous_menu();
void next_item();
void previous_item();
// Puts back what the open pull-down of CurrentMenu covers.
void restore_current_pulldown();

} // namespace tvx
