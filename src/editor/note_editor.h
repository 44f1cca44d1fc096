#pragma once
// The note editor: the keys that move through the list and type the notes in place.
namespace tvx {

// The editor loop; returns on Esc.
void edit_notes();
// Key operations.
void type_char(int c);
// Insert mode: makes room at the cursor; false (after a 900 Hz beep) when the note's last
// character is not a blank.
bool open_gap();
void toggle_insert();
void delete_char();
void backspace_char();
void cursor_right();
void cursor_left();
void line_down();
void line_up();
void page_down();
void page_up();
void note_home();
void note_end();
void next_line();
void list_top();
void list_bottom();
// Puts the visible cursor on the edit position.
void move_text_cursor();

} // namespace tvx
