#pragma once
// The list of files and their notes on screen rows 3 to 21, with the rulers above and below.
namespace tvx {

struct ListViewState {
    int RulersShown = 0;
};
extern ListViewState ListView;

extern const char RulerText[256]; // 255 characters

void draw_list();
void redraw_list();
void blank_rows(int first_row);
void draw_rulers();
void toggle_rulers();
// The rulers shown from the next drawing of the list on (the main screen drawn anew).
void set_rulers_shown();
void show_end_of_list();

} // namespace tvx
