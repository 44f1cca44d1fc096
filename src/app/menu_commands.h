#pragma once
// The menus in one table, a row per command: its label as the pull-down shows it, the shortcut
// key that runs it while editing with the key's text as the label shows it, the function it
// runs and whether the pull-down closes after it. The titles are rows as well: a hot letter
// opens one from the menu bar, and Quit, which has no pull-down, runs its command on Enter.
// The editor's shortcuts (F2, F3, F4, Alt-C) are the rows' keys (find_shortcut).
#include "app/menu_state.h"
#include "commands/reaction.h"

namespace tvx {

constexpr int NoShortcut = -1;

struct CommandRow {
    const char *label;              // an item's 23 characters, or a title
    char hot = 0;                   // a title's first letter: opens it from the menu bar
    int key = NoShortcut;           // the shortcut while editing: the extended key's scan code
    const char *key_text = nullptr; // the shortcut as the label ends with it ("F2", "ALT-C")
    Reaction (*run)() = nullptr;    // none for a title that opens a pull-down
    bool closes = false;            // the pull-down closes after it (a command may also ask)
    bool fresh_list = false;        // the list starts afresh: earlier commands' redraw ends here
};

struct ScreenRect {
    int top, bottom, left, right;
};

// Every pull-down's rows: its top line under the bar, an item a row, its bottom line.
constexpr int PulldownTop = 1, PulldownBottom = PulldownTop + ItemsPerMenu + 1;

struct MenuEntry {
    CommandRow title;
    int column;
    ScreenRect pulldown; // the cells the pull-down covers (Quit has none)
    CommandRow items[ItemsPerMenu];
};

extern const MenuEntry Menus[MenuCount];

// The menu whose hot letter the key is, in either case, or -1.
int menu_for_hot_letter(int key);
// Whether the menu has a pull-down.
inline bool has_pulldown(int menu) {
    return Menus[menu].items[0].label != nullptr;
}

// The row whose shortcut is the extended key `scan`, and its menu; nullptr when none is.
struct Shortcut {
    const CommandRow *row;
    int menu;
};
Shortcut find_shortcut(int scan);

} // namespace tvx
