#pragma once
// The menu bar's position and the cells under the open pull-down: the shell's alone.
#include <cstdint>

namespace tvx {

struct MenuState {
    int CurrentMenu = 0;
    int CurrentItem = 0;
    int PulldownOpen = 1;
    // A command changed what the list shows: every later pull-down loop draws the list again
    // when it ends, until a command of a fresh list (Change Path, Note Size) starts.
    bool ListStale = false;
    std::uint16_t PulldownSave[250] = {};
};
extern MenuState Menu;

// The menus by their place on the bar, as app/menu_commands.cpp lists them.
enum MenuIndex : int { FileMenu, InformationMenu, PrintMenu, UtilitiesMenu, OptionsMenu, QuitMenu };

constexpr int MenuCount = QuitMenu + 1; // File ... Quit
constexpr int ItemsPerMenu = 4;         // every pull-down but Quit's
constexpr int HighlightAttribute = 120;

} // namespace tvx
