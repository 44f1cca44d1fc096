/*
 * Shows the selected file's bytes a page at a time, written straight into the screen's cell grid.
 * The command checks the record, then gets the box, the page buffer and the reader in that order,
 * and draws only once it has all three. Its key loop then has show_next_page fetch and paint one
 * page for each accepted key. The reader keeps the position in the file between calls.
 */
#include "commands/browse_selected_file.h"

#include <cstddef>
#include <cstdint>

#include "dialogs/dialog_box.h"
#include "dialogs/key_input.h"
#include "dialogs/messages.h"
#include "platform/fs/owners.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/video.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"
#include "utilities/file_browser.h"
#include "utilities/selected_file.h"

namespace tvx {
namespace {

constexpr int WindowTop = 4, WindowBottom = 22, WindowLeft = 17, WindowRight = 75;
// One cell inside the frame: columns 18 to 74 and rows 5 to 21, which leaves room for 57 x 17
// characters.
constexpr int TextTop = WindowTop + 1, TextLeft = WindowLeft + 1;
constexpr int EndBeep = 300, RefusedBeep = 100;

void draw_window_texts(const std::uint8_t *record) {
    const ConfigBlock &c = box_colours();
    put_text(19, WindowTop, c.PrimaryWindowColor, "\xB5");
    put_textf(20, WindowTop, c.TextColor.foreground, c.TextColor.background, "%-12s",
              name_field_text(record).c_str());
    put_text(32, WindowTop, c.PrimaryWindowColor, "\xC6");
    put_text(41, WindowTop, c.PrimaryWindowColor, " Browse File ");
}

// Reads and shows the next page; the end of the file beeps, and says so on the frame the first
// time.
void show_next_page(PageReader &reader, std::uint8_t *page) {
    PageRead read = reader.next(page);
    // Returns before any painting, so the last page stays on the screen.
    if (read == PageRead::PastEnd) return beep(EndBeep);
    if (read == PageRead::LastPage) {
        beep(EndBeep);
        put_text(41, WindowBottom, box_colours().PrimaryWindowColor, "  End of File ");
    }
    const ColourPair &c = box_colours().SecondaryWindowColor;
    // A grid cell has the colour attribute in its high byte and the character in its low byte, so
    // the file's byte can be or-ed in as it is.
    std::uint16_t attribute = static_cast<std::uint16_t>(attribute_of(c.foreground, c.background))
                              << 8;
    if (!Video.grid) return;
    // Every cell of the page is painted, on the last page too, so this relies on next having
    // filled the whole buffer.
    for (std::size_t k = 0; k < BrowsePageSize; ++k) {
        // With 57 columns, k = 60 lands on row 5 + 1 = 6 and column 18 + 3 = 21.
        int row = TextTop + static_cast<int>(k) / BrowsePageColumns;
        int column = TextLeft + static_cast<int>(k) % BrowsePageColumns;
        Video.grid[row * Video.columns + column] = attribute | page[k];
        video_set_page_text(row * Video.columns + column, true);
    }
}

} // namespace

Reaction browse_selected_file_command() {
    const std::uint8_t *record = selected_record();
    if (!record) return Reaction::Stay;
    if (is_deleted_record(record)) {
        show_error(msg::UnableBrowse);
        return Reaction::Stay;
    }
    // The backup is taken first; the window shows only once the file is open.
    Box box;
    if (!box.open(WindowLeft, WindowTop, WindowRight, WindowBottom)) {
        show_error(msg::NoMemory);
        return Reaction::Stay;
    }
    MemBlock page(BrowsePageSize);
    if (!page) {
        show_error(msg::NoMemory);
        return Reaction::Stay;
    }
    PageReader reader(record_dos_name(record));
    if (!reader) return Reaction::Stay;
    open_dialog_box(box, WindowTop, WindowBottom, WindowLeft, WindowRight);
    draw_window_texts(record);
    show_next_page(reader, page.as<std::uint8_t>());
    // The end of the file does not end the loop: further Down or PgDn presses only beep, and Esc
    // alone leaves.
    for (;;) {
        int code = read_key();
        if (code == key::Esc) break;
        if (code == key::Down || code == key::PgDn)
            show_next_page(reader, page.as<std::uint8_t>());
        else
            beep(RefusedBeep);
    }
    close_dialog_box(box);
    return Reaction::Stay;
}

} // namespace tvx
