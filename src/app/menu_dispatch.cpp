#include "app/menu_dispatch.h"

#include "app/menu_bar.h"
#include "app/menu_commands.h"
#include "editor/list_view.h"
#include "platform/key_codes.h"
#include "store/directory_state.h"

namespace tvx {
namespace {

constexpr std::uint16_t CloseKey = key::Esc;

// Runs the command of a pull-down item. Returns true when the pull-down closes afterwards.
bool run_item(int menu, int item) {
    const MenuItem &i = Menus[menu].items[item];
    run_command(i.command);
    return i.closes;
}

} // namespace

void select_menu(int menu) {
    normal_title(Menu.CurrentMenu);
    Menu.CurrentMenu = menu;
    highlight_title(Menu.CurrentMenu);
    open_pulldown();
    run_menu();
    show_footer(FooterOnMenuBar);
}

void run_menu() {
    do {
        pulldown_key();
        if (Keys.LastKey == key::Enter) {
            if (!has_pulldown(Menu.CurrentMenu)) {
                run_command(Menus[Menu.CurrentMenu].title_command);
                Keys.LastKey = CloseKey;
            } else if (run_item(Menu.CurrentMenu, Menu.CurrentItem)) {
                Keys.LastKey = CloseKey;
            }
        }
    } while (Keys.LastKey != CloseKey);
    if (Menu.PulldownOpen == 1)
        restore_current_pulldown();
    else
        Menu.PulldownOpen = 1;
    if (Directory.ListChanged == -1) redraw_list();
}

} // namespace tvx
