#pragma once
// The dialog box of the file utilities and the browser: a box whose cells are saved, filled with
// spaces in TextColor and framed with double lines in PrimaryWindowColor.
#include "dialogs/box.h"

namespace tvx {

// The rectangle of delete, copy and rename.
constexpr int DialogTop = 6, DialogBottom = 13, DialogLeft = 20, DialogRight = 50;

// Takes the backup of the rectangle (unless the box holds one already, taken by a caller that
// must know early) and draws the box. 1 when no backup could be had (nothing drawn), else 0.
int open_dialog_box(Box &box, int top, int bottom, int left, int right);
// Puts the cells back and releases the backup.
void close_dialog_box(Box &box);

} // namespace tvx
