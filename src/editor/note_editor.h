#pragma once
// The note editor: the keys that move through the list and type the notes in place.
namespace tvx {

// What became of a key the editor has no use of its own for, which it hands to the shell: no
// command has it, or its command ran (F2, F3, F4, Alt-C are the menus' shortcuts), and the list
// is to be drawn again after it.
enum class ShortcutOutcome { NoCommand, Done, ListChanged };
// The shell's runner of the shortcut commands: gets the extended key's scan code.
using ShortcutRunner = ShortcutOutcome (*)(int scan);

// The editor loop; returns on Esc, with the cursor hidden. The shortcut keys go to `shortcuts`.
void edit_notes(ShortcutRunner shortcuts);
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
