/*
 * Draws the main screen, its titles and its pull-downs, and moves the highlight when an arrow key
 * is read. What is current is kept in the shared Menu state; places and labels come from the Menus
 * table. draw_pulldown saves the cells it is about to cover and restore_pulldown puts them back.
 * There is one save buffer, so an open pull-down must be restored before the next is drawn.
 * PulldownOpen tells run_menu whether cells are still waiting to be put back.
 */
#include "app/menu_bar.h"

#include <cstdint>
#include <cstring>

#include "app/menu_commands.h"
#include "dialogs/key_input.h"
#include "editor/list_view.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"
#include "screen/path_line.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"
#include "store/config_block.h"

namespace tvx {
namespace {

void restore_pulldown(int menu) {
    const ScreenRect &r = Menus[menu].pulldown;
    restore_area(r.top, r.bottom, r.left, r.right, Menu.PulldownSave);
}

} // namespace

void draw_main_screen() {
    const ConfigBlock &c = *Config;
    set_rulers_shown();
    cursor_off();
    fill_area(0, 0, 79, 24, c.BorderColor.foreground, c.BorderColor.background, ' ');
    draw_frame(0, 1, 79, 23, 'd', 's', c.PrimaryWindowColor.foreground,
               c.PrimaryWindowColor.background);
    put_text(67, 0, c.ConstantColor, "TAMROVEX Plus");
    show_current_path();
    show_footer(FooterInEditor);
    for (int menu = 0; menu < MenuCount; ++menu)
        normal_title(menu);
    Menu.CurrentMenu = FileMenu;
    // Every cell was drawn anew: let the terminal repaint them all in these colours.
    video_invalidate();
}

void redraw_screen(int menu) {
    draw_main_screen();
    redraw_list();
    // draw_main_screen has just made File the current menu, so the wanted one is set after it.
    Menu.CurrentMenu = menu;
    highlight_title(menu);
    // With 0 here run_menu does not put old saved cells over the new screen.
    Menu.PulldownOpen = 0;
}

// Each label has exactly 8 characters, the number copied. The line starts at column 55 with the
// label at index 11, hence column 66 for the two coloured passes over it. A mode outside 0 to 2
// draws nothing.
void show_footer(int mode) {
    static const char *const labels[] = {"Esc-Edit", "Esc-Menu", "Esc-Exit"};
    if (mode < FooterOnMenuBar || mode > FooterInPulldown) return;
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
    const MenuEntry &t = Menus[menu];
    put_text(t.column, 0, c.ConstantColor, t.title.label);
    char hot[2] = {t.title.hot, '\0'};
    // Covers the label's first cell, which fits because rows_agree holds that letter equal to the
    // hot one.
    put_text(t.column, 0, 15, c.ConstantColor.background, hot);
}

void highlight_title(int menu) {
    const MenuEntry &t = Menus[menu];
    put_text(t.column, 0, HighlightAttribute, 0, t.title.label);
}

// Item 0 is on row 2 and item 3 on row 5, between the box's lines on rows 1 and 6.
void normal_item(int menu) {
    put_text(Menus[menu].column, PulldownTop + 1 + Menu.CurrentItem, Config->ConstantColor,
             Menus[menu].items[Menu.CurrentItem].label);
}

void highlight_item(int menu) {
    put_text(Menus[menu].column, PulldownTop + 1 + Menu.CurrentItem, HighlightAttribute, 0,
             Menus[menu].items[Menu.CurrentItem].label);
}

void open_pulldown() {
    show_footer(FooterInPulldown);
    if (has_pulldown(Menu.CurrentMenu)) {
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
    const ScreenRect &r = Menus[menu].pulldown;
    // Saved before any border is drawn, or the box itself would be put back later. The largest
    // rectangle, Information's, is 6 rows by 32 columns: 192 cells, against 250 entries in the
    // buffer.
    save_area(r.top, r.bottom, r.left, r.right, Menu.PulldownSave);
    const int column = Menus[menu].column - 1;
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
    put_text(column, PulldownTop, c.PrimaryWindowColor, top);
    for (int row = PulldownTop + 1; row < PulldownBottom; ++row)
        put_text(column, row, c.PrimaryWindowColor, middle);
    put_text(column, PulldownBottom, c.PrimaryWindowColor, bottom);
    for (int item = 0; item < ItemsPerMenu; ++item)
        put_text(Menus[menu].column, PulldownTop + 1 + item, c.ConstantColor,
                 Menus[menu].items[item].label);
    Menu.CurrentItem = 0;
    highlight_item(menu);
}

// An arrow's move is already made when its key is returned; run_menu itself acts on Esc and Enter
// alone.
int pulldown_key() {
    const int key = read_key();
    switch (key) {
    case key::Up: previous_item(); break;
    case key::Down: next_item(); break;
    case key::Left: previous_menu(); break;
    case key::Right: next_menu(); break;
    default: break;
    }
    return key;
}

namespace {
// The old pull-down is put back first because drawing the new one refills the same buffer. On Quit
// nothing is drawn and PulldownOpen stays 0.
void step_menu(int step) {
    normal_title(Menu.CurrentMenu);
    if (has_pulldown(Menu.CurrentMenu)) {
        restore_pulldown(Menu.CurrentMenu);
        Menu.PulldownOpen = 0;
    }
    // Adding MenuCount keeps the left operand from going negative: left from File, (0 - 1 + 6) % 6
    // is 5, Quit.
    Menu.CurrentMenu = (Menu.CurrentMenu + step + MenuCount) % MenuCount;
    highlight_title(Menu.CurrentMenu);
    if (has_pulldown(Menu.CurrentMenu)) {
        draw_pulldown(Menu.CurrentMenu);
        Menu.PulldownOpen = 1;
    }
}

void step_item(int step) {
    if (!has_pulldown(Menu.CurrentMenu)) return;
    // Both drawing calls take the row from CurrentItem, so the old item is made plain before the
    // index moves.
    normal_item(Menu.CurrentMenu);
    Menu.CurrentItem = (Menu.CurrentItem + step + ItemsPerMenu) % ItemsPerMenu;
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
