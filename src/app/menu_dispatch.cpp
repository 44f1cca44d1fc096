#include "app/menu_dispatch.h"

#include "app/app_state.h"
#include "app/menu_bar.h"
#include "app/menu_commands.h"
#include "editor/list_view.h"
#include "editor/note_editor.h"
#include "platform/terminal/key_codes.h"
#include <cstdint>

namespace tvx {
namespace {

// What the end of the program asks of the loop: the main loop ends at its next test.
void take_quit(Reaction reaction) {
    if (asks(reaction, Reaction::Quit)) App.QuitFlag = 1;
}

// A command run from the editor by its key. The shell draws the whole screen when asked, with
// no title highlighted since editing goes on, and keeps an end of the program for the main loop;
// the editor puts its cursor back and draws the list when asked.
ShortcutOutcome run_shortcut(int scan) {
    const Shortcut shortcut = find_shortcut(scan);
    if (!shortcut.row) return ShortcutOutcome::NoCommand;
    const Reaction reaction = run_row(*shortcut.row);
    take_quit(reaction);
    if (asks(reaction, Reaction::RedrawScreen)) {
        redraw_screen(shortcut.menu);
        normal_title(Menu.CurrentMenu);
    }
    if (asks(reaction, Reaction::RedrawList) || asks(reaction, Reaction::RedrawScreen))
        return ShortcutOutcome::ListChanged;
    return ShortcutOutcome::Done;
}

} // namespace

Reaction run_row(const CommandRow &row) {
    if (row.fresh_list) Menu.ListStale = false;
    const Reaction reaction = row.run();
    if (asks(reaction, Reaction::RedrawList)) Menu.ListStale = true;
    return reaction;
}

void select_menu(int menu) {
    normal_title(Menu.CurrentMenu);
    Menu.CurrentMenu = menu;
    highlight_title(Menu.CurrentMenu);
    open_pulldown();
    run_menu();
    show_footer(FooterOnMenuBar);
}

void run_menu() {
    Reaction asked = Reaction::Stay;
    for (;;) {
        const int key = pulldown_key();
        if (key == key::Esc) break;
        if (key != key::Enter) continue;
        const MenuEntry &menu = Menus[Menu.CurrentMenu];
        const CommandRow &row =
            has_pulldown(Menu.CurrentMenu) ? menu.items[Menu.CurrentItem] : menu.title;
        const Reaction reaction = run_row(row);
        asked |= reaction;
        if (asks(reaction, Reaction::RedrawScreen)) redraw_screen(Menu.CurrentMenu);
        if (row.closes || asks(reaction, Reaction::ClosePulldown) || asks(reaction, Reaction::Quit))
            break;
    }
    if (Menu.PulldownOpen == 1)
        restore_current_pulldown();
    else
        Menu.PulldownOpen = 1;
    if (Menu.ListStale) redraw_list();
    take_quit(asked);
}

void run_editor() {
    normal_title(Menu.CurrentMenu);
    edit_notes(run_shortcut);
    highlight_title(Menu.CurrentMenu);
    show_footer(FooterOnMenuBar);
}

} // namespace tvx
