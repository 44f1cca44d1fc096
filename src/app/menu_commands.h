#pragma once
// The menus in one table: each title with its hot letter and its place on the bar, each item of
// its pull-down with its label, the command it runs and whether the pull-down closes after it.
// The editor's shortcuts (F2, F3, F4, Alt-C) run the same commands through run_command.
#include "app/menu_state.h"
#include "app/shell.h"

namespace tvx {

struct MenuItem {
    const char *label;
    Command command;
    bool closes; // the Utilities commands that close ask for it themselves (shell_close_pulldown)
};

struct ScreenRect {
    int top, bottom, left, right;
};

// Every pull-down's rows: its top line under the bar, an item a row, its bottom line.
constexpr int PulldownTop = 1, PulldownBottom = PulldownTop + ItemsPerMenu + 1;

struct MenuEntry {
    const char *title;
    char hot; // the title's first letter, in either case, opens it from the menu bar
    int column;
    ScreenRect pulldown;   // the cells the pull-down covers (Quit has none)
    Command title_command; // what Enter on a title without a pull-down runs
    MenuItem items[ItemsPerMenu];
};

extern const MenuEntry Menus[MenuCount];

// The menu whose hot letter the key is, or -1.
int menu_for_hot_letter(int key);
// Whether the menu has a pull-down.
inline bool has_pulldown(int menu) {
    return Menus[menu].items[0].label != nullptr;
}

} // namespace tvx
