#pragma once
// Data-only state: may be read from any folder.
// The last key read and the menu bar's position.
#include <cstdint>

namespace tvx {

struct KeyState {
    std::uint16_t LastKey = 0;
    std::uint16_t KeyAscii = 0;
    std::uint16_t KeyScan = 0;
};
extern KeyState Keys;

struct MenuState {
    int CurrentMenu = 0;
    int CurrentItem = 0;
    int PulldownOpen = 1;
    std::uint16_t PulldownSave[250] = {};
};
extern MenuState Menu;

constexpr int MenuCount = 6;    // File ... Quit
constexpr int ItemsPerMenu = 4; // every pull-down but Quit's
constexpr int HighlightAttribute = 120;

} // namespace tvx
