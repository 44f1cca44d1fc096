#pragma once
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

constexpr int HighlightAttribute = 120;

int read_key();
void draw_main_screen();
void show_footer(int mode);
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
