#include "app/menu_bar.h"

#include <cstring>

#include "app/program.h"
#include "editor/list_view.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"
#include "store/config_block.h"
#include "store/path_text.h"

namespace tvx {
namespace {

struct MenuTitle {
    const char *text;
    int column;
};

constexpr MenuTitle MenuTitles[6] = {{"File", 3},       {"Information", 10}, {"Print Notes", 24},
                                     {"Utilities", 38}, {"Options", 50},     {"Quit", 60}};

constexpr const char *MenuItems[20] = {
    " Save              F2  ", " Cancel         ALT-C  ", " New                   ",
    " Change Path ...   F3  ", " File Information  F4  ", " Disk Information      ",
    " Sort Criteria ...     ", " File Attributes ...   ", " Print Notes to Disk   ",
    " Print Notes to Lpt1   ", " Print Selected Note   ", " Printer Set / Reset   ",
    " Delete Selected File  ", " Copy Selected File    ", " Rename Selected File  ",
    " Browse Selected File  ", " Text Colors ...       ", " Change Setup String ..",
    " Note Size ...         ", " Save Options ...      "};

struct Rect {
    int top, bottom, left, right;
};
constexpr Rect PulldownRects[6] = {{1, 6, 2, 27},  {1, 6, 9, 40},  {1, 6, 23, 48},
                                   {1, 6, 37, 62}, {1, 6, 49, 74}, {0, 0, 0, 0}};

void restore_pulldown(int menu) {
    const Rect &r = PulldownRects[menu];
    restore_area(r.top, r.bottom, r.left, r.right, Menu.PulldownSave);
}

} // namespace

int read_key() {
    std::uint16_t word = keyboard_read_word();
    Keys.LastKey = word;
    Keys.KeyAscii = word & 0xFF;
    Keys.KeyScan = word >> 8;
    return Keys.KeyAscii != 0 ? Keys.KeyAscii : Keys.KeyScan;
}

void draw_main_screen() {
    const ConfigBlock &c = *Config;
    ListView.RulersShown = 1;
    cursor_off();
    fill_area(0, 0, 79, 24, c.BorderColor.foreground, c.BorderColor.background, ' ');
    draw_frame(0, 1, 79, 23, 'd', 's', c.PrimaryWindowColor.foreground,
               c.PrimaryWindowColor.background);
    put_text(67, 0, c.ConstantColor, "TAMROVEX Plus");
    show_current_path();
    show_footer(1);
    for (int menu = 0; menu < 6; ++menu)
        normal_title(menu);
    Menu.CurrentMenu = 0;
    // Every cell was drawn anew: let the terminal repaint them all in these colours.
    video_invalidate();
}

void show_footer(int mode) {
    static const char *const labels[3] = {"Esc-Edit", "Esc-Menu", "Esc-Exit"};
    if (mode < 0 || mode > 2) return;
    const ConfigBlock &c = *Config;
    char line[23];
    std::memset(line, 205, 10);
    line[10] = ' ';
    std::memcpy(line + 11, labels[mode], 8);
    line[19] = ' ';
    line[20] = static_cast<char>(205);
    line[21] = static_cast<char>(205);
    line[22] = '\0';
    put_text(55, 23, c.PrimaryWindowColor, line);
    put_text(66, 23, c.ConstantColor, labels[mode]);
    put_text(66, 23, c.ConstantColor.foreground + 8, c.ConstantColor.background, "Esc");
}

void normal_title(int menu) {
    const ConfigBlock &c = *Config;
    const MenuTitle &t = MenuTitles[menu];
    put_text(t.column, 0, c.ConstantColor, t.text);
    char hot[2] = {t.text[0], '\0'};
    put_text(t.column, 0, 15, c.ConstantColor.background, hot);
}

void highlight_title(int menu) {
    const MenuTitle &t = MenuTitles[menu];
    put_text(t.column, 0, HighlightAttribute, 0, t.text);
}

void normal_item(int menu) {
    put_text(MenuTitles[menu].column, Menu.CurrentItem + 2, Config->ConstantColor,
             MenuItems[4 * menu + Menu.CurrentItem]);
}

void highlight_item(int menu) {
    put_text(MenuTitles[menu].column, Menu.CurrentItem + 2, HighlightAttribute, 0,
             MenuItems[4 * menu + Menu.CurrentItem]);
}

void open_pulldown() {
    show_footer(2);
    if (Menu.CurrentMenu < 5) {
        highlight_title(Menu.CurrentMenu);
        draw_pulldown(Menu.CurrentMenu);
        // A box is open: its screen must come back, whatever a redraw from the editor left.
        Menu.PulldownOpen = 1;
    } else {
        Menu.PulldownOpen = 0;
    }
}

void draw_pulldown(int menu) {
    const ConfigBlock &c = *Config;
    const Rect &r = PulldownRects[menu];
    save_area(r.top, r.bottom, r.left, r.right, Menu.PulldownSave);
    const int column = MenuTitles[menu].column - 1;
    char top[26], middle[26], bottom[26];
    top[0] = static_cast<char>(218);
    middle[0] = static_cast<char>(179);
    bottom[0] = static_cast<char>(192);
    std::memset(top + 1, 196, 23);
    std::memset(middle + 1, ' ', 23);
    std::memset(bottom + 1, 196, 23);
    top[24] = static_cast<char>(191);
    middle[24] = static_cast<char>(179);
    bottom[24] = static_cast<char>(217);
    top[25] = middle[25] = bottom[25] = '\0';
    put_text(column, 1, c.PrimaryWindowColor, top);
    for (int row = 2; row <= 5; ++row)
        put_text(column, row, c.PrimaryWindowColor, middle);
    put_text(column, 6, c.PrimaryWindowColor, bottom);
    for (int item = 0; item < 4; ++item)
        put_text(MenuTitles[menu].column, item + 2, c.ConstantColor, MenuItems[4 * menu + item]);
    Menu.CurrentItem = 0;
    highlight_item(menu);
}

void pulldown_key() {
    int key = read_key();
    Keys.LastKey = static_cast<std::uint16_t>(key);
    switch (key) {
    case key::Up: previous_item(); break;
    case key::Down: next_item(); break;
    case key::Left: previous_menu(); break;
    case key::Right: next_menu(); break;
    default: break;
    }
}

namespace {
void step_menu(int step) {
    normal_title(Menu.CurrentMenu);
    if (Menu.CurrentMenu < 5) {
        restore_pulldown(Menu.CurrentMenu);
        Menu.PulldownOpen = 0;
    }
    Menu.CurrentMenu = (Menu.CurrentMenu + step + 6) % 6;
    highlight_title(Menu.CurrentMenu);
    if (Menu.CurrentMenu < 5) {
        draw_pulldown(Menu.CurrentMenu);
        Menu.PulldownOpen = 1;
    }
}

void step_item(int step) {
    if (Menu.CurrentMenu == 5) return;
    normal_item(Menu.CurrentMenu);
    Menu.CurrentItem = (Menu.CurrentItem + step + 4) % 4;
    highlight_item(Menu.CurrentMenu);
}
} // namespace

void next_menu() {
    step_menu(1);
}
void previous_menu() {
    step_menu(-1);
}
void next_item() {
    step_item(1);
}
void previous_item() {
    step_item(-1);
}

void restore_current_pulldown() {
    restore_pulldown(Menu.CurrentMenu);
}

} // namespace tvx
