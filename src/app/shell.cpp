/*
 * Acts on the menu through shared state: closing a pull-down leaves Esc as the last key, and a
 * redraw stores the menu it highlights and marks no pull-down open.
 */
#include "app/shell.h"

#include "app/menu_bar.h"
#include "dialogs/key_input.h"
#include "editor/list_view.h"
#include "platform/terminal/key_codes.h"

namespace tvx {

void shell_close_pulldown() {
    Keys.LastKey = key::Esc;
}

void shell_redraw_screen(int menu) {
    draw_main_screen();
    redraw_list();
    Menu.CurrentMenu = menu;
    highlight_title(menu);
    Menu.PulldownOpen = 0;
}

void shell_highlight_current_title() {
    highlight_title(Menu.CurrentMenu);
}

void shell_normal_current_title() {
    normal_title(Menu.CurrentMenu);
}

} // namespace tvx
