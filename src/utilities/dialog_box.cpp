/*
 * Opens, paints and closes the box of a file command, after checking that a record is selected and
 * is not a deleted one.
 */
#include "utilities/dialog_box.h"

#include <cstdint>

#include "dialogs/messages.h"
#include "screen/video_setup.h"
#include "utilities/selected_file.h"

namespace tvx {

int open_dialog_box(Box &box, int top, int bottom, int left, int right) {
    // A box already open keeps its bounds and is only repainted. Box::open takes left and top
    // first, unlike this function's own order.
    if (!box.is_open() && !box.open(left, top, right, bottom)) return 1;
    const ConfigBlock &c = box_colours();
    box.fill(c.TextColor);
    box.frame('d', 'd', c.PrimaryWindowColor);
    return 0;
}

std::uint8_t *open_file_dialog(Box &box, const char *deleted_message) {
    std::uint8_t *record = selected_record();
    if (!record) return nullptr;
    if (is_deleted_record(record)) {
        show_error(deleted_message);
        cursor_off();
        return nullptr;
    }
    if (open_dialog_box(box, DialogTop, DialogBottom, DialogLeft, DialogRight) != 0) {
        show_error(msg::NoMemory);
        return nullptr;
    }
    return record;
}

void close_dialog_box(Box &box) {
    box.close();
}

} // namespace tvx
