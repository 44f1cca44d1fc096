#include "utilities/file_browser.h"

#include <cstdint>
#include <cstring>

#include "dialogs/key_input.h"
#include "dialogs/messages.h"
#include "platform/fs/dosfs.h"
#include "platform/fs/owners.h"
#include "platform/terminal/key_codes.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"
#include "utilities/dialog_box.h"
#include "utilities/selected_file.h"

namespace tvx {
namespace {

constexpr int WindowTop = 4, WindowBottom = 22, WindowLeft = 17, WindowRight = 75;
constexpr int TextTop = WindowTop + 1, TextLeft = WindowLeft + 1;
constexpr int PageColumns = 57, PageRows = 17;
constexpr std::size_t PageSize = PageColumns * PageRows; // 969 bytes
constexpr int EndBeep = 300, RefusedBeep = 100;

// The file being browsed, for browse_next_page.
struct Browser {
    int handle = -1;
    std::uint8_t *page = nullptr;
    bool at_end = false;
};
Browser Browsing;

void draw_window_texts(const std::uint8_t *record) {
    const ConfigBlock &c = box_colours();
    put_text(19, WindowTop, c.PrimaryWindowColor, "\xB5");
    put_textf(20, WindowTop, c.TextColor.foreground, c.TextColor.background, "%-12s",
              name_field_text(record).c_str());
    put_text(32, WindowTop, c.PrimaryWindowColor, "\xC6");
    put_text(41, WindowTop, c.PrimaryWindowColor, " Browse File ");
}

} // namespace

int browse_next_page() {
    if (!Browsing.page) return 1; // no file is being browsed
    if (Browsing.at_end) {
        beep(EndBeep);
        return 1;
    }
    std::memset(Browsing.page, ' ', PageSize);
    long got = Browsing.handle > 0 ? dos_read(Browsing.handle, Browsing.page, PageSize) : -1;
    int result = 0;
    if (got < static_cast<long>(PageSize)) {
        // A failed read ends the file like its end does.
        if (got < 0) std::memset(Browsing.page, ' ', PageSize);
        Browsing.at_end = true;
        beep(EndBeep);
        put_text(41, WindowBottom, box_colours().PrimaryWindowColor, "  End of File ");
        result = 1;
    }
    const ColourPair &c = box_colours().SecondaryWindowColor;
    std::uint16_t attribute = static_cast<std::uint16_t>(attribute_of(c.foreground, c.background))
                              << 8;
    if (!Video.grid) return result;
    for (std::size_t k = 0; k < PageSize; ++k) {
        int row = TextTop + static_cast<int>(k) / PageColumns;
        int column = TextLeft + static_cast<int>(k) % PageColumns;
        Video.grid[row * Video.columns + column] = attribute | Browsing.page[k];
    }
    return result;
}

void browse_selected_file() {
    Browsing.at_end = false;
    const std::uint8_t *record = selected_record();
    if (!record) return;
    if (is_deleted_record(record)) {
        show_error(msg::UnableBrowse);
        return;
    }
    // The backup is taken first; the window shows only once the file is open.
    Box box;
    if (!box.open(WindowLeft, WindowTop, WindowRight, WindowBottom)) {
        show_error(msg::NoMemory);
        return;
    }
    MemBlock page(PageSize);
    if (!page) {
        show_error(msg::NoMemory);
        return;
    }
    DosHandle file(dos_open(record_dos_name(record), DosReadOnlyMode));
    if (!file) return;
    open_dialog_box(box, WindowTop, WindowBottom, WindowLeft, WindowRight);
    draw_window_texts(record);
    Browsing = Browser{file.get(), page.as<std::uint8_t>(), false};
    browse_next_page();
    for (;;) {
        int code = read_key();
        if (code == key::Esc) break;
        if (code == key::Down || code == key::PgDn)
            browse_next_page();
        else
            beep(RefusedBeep);
    }
    Browsing = Browser{};
    close_dialog_box(box);
}

} // namespace tvx
