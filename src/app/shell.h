#pragma once
// The shell's entry points that the lower rooms may call back up: the editor's commands (Alt-C,
// F3, F4), the key read that fills Keys, and the whole-screen redraw after a change of directory
// or of colours. Nothing below app/ includes another header of app/ but the data-only ones.
namespace tvx {

// Menu bar (app/menu_bar.cpp).
int read_key();
void draw_main_screen();
void show_footer(int mode);
void normal_title(int menu);
void highlight_title(int menu);

// Commands (app/menu_dispatch.cpp).
int cancel_edits();

// File Information, F4 in the editor (utilities/file_information.cpp).
void show_file_statistics();

// The list (editor/list_view.cpp), for the rooms below the editor.
void redraw_list();

} // namespace tvx
