/*
 * Opens a dialog's Box unless the caller already did, then fills before framing, because the fill
 * covers the edge too.
 */
#include "dialogs/dialog_box.h"

namespace tvx {

int open_dialog_box(Box &box, int top, int bottom, int left, int right) {
    if (!box.is_open() && !box.open(left, top, right, bottom)) return 1;
    const ConfigBlock &c = box_colours();
    box.fill(c.TextColor);
    box.frame('d', 'd', c.PrimaryWindowColor);
    return 0;
}

void close_dialog_box(Box &box) {
    box.close();
}

} // namespace tvx
