#pragma once
// Text Colors: the six colour pairs of the ConfigBlock stepped one number at a time, each change
// shown at once on the window; Esc draws the whole main screen in the new colours.
namespace tvx {

void colour_editor();
// Draws one part of the window (1 to 6), or the whole window for 99.
void draw_colour_editor(int part);
// Steps the foreground ('+') or the background ('-') of an entry's pair (1 to 6) and shows it.
void change_colour(int key, int entry);

} // namespace tvx
