/*
 * Saves the screen cells under a rectangle, lets a dialog draw over them and puts them back.
 * Box::open must succeed before fill and frame, which use the rectangle it stores; close restores
 * the cells and leaves the backup to release. The backup pointer doubles as the open flag. The
 * free functions serve the boxes' content: colours, a message wrapped onto two rows, and the key
 * that answers.
 */
#include "dialogs/box.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/base/memory.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"

namespace tvx {

namespace {

const ConfigBlock DefaultColours{};

// The length is tested first because compare throws when its start lies past the end.
bool starts_with_number(const std::string &text) {
    if (text.size() < 7) return false;
    for (int i = 0; i < 4; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return text.compare(4, 3, " - ") == 0;
}

bool has_alnum(const std::string &s) {
    for (char c : s)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return false;
}

std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

} // namespace

bool Box::open(int l, int t, int r, int b, BoxReserve *reserve) {
    // A box already open is closed first, so its cells return and its backup is not leaked.
    close();
    if (!Video.grid) return false;
    // Both edges count: columns 18 to 62 and rows 9 to 14 give 45 * 6 = 270 cells.
    std::size_t cells = static_cast<std::size_t>((r - l + 1) * (b - t + 1));
    cells_ = static_cast<std::uint16_t *>(mem_alloc(cells * sizeof(std::uint16_t)));
    from_heap_ = cells_ != nullptr;
    // The reserve is tried only after the heap refuses, and only if idle and large enough; it
    // stays busy until release.
    if (!cells_ && reserve && !reserve->busy && reserve->size >= cells) {
        cells_ = reserve->cells;
        reserve->busy = true;
        reserve_ = reserve;
    }
    if (!cells_) return false;
    std::memset(cells_, 0, cells * sizeof(std::uint16_t));
    left = l, top = t, right = r, bottom = b;
    save_area(top, bottom, left, right, cells_);
    return true;
}

void Box::fill(const ColourPair &c) const {
    fill_area(left, top, right, bottom, c.foreground, c.background, ' ');
}

void Box::frame(int horizontal_style, int vertical_style, const ColourPair &c) const {
    draw_frame(left, top, right, bottom, horizontal_style, vertical_style, c.foreground,
               c.background);
}

void Box::close() {
    if (!cells_) return;
    if (Video.grid) restore_area(top, bottom, left, right, cells_);
    release();
}

void Box::release() {
    // The area is forgotten while the buffer still exists, before the heap gets it back.
    forget_area(cells_);
    if (from_heap_) mem_free(cells_);
    if (reserve_) reserve_->busy = false;
    cells_ = nullptr;
    from_heap_ = false;
    reserve_ = nullptr;
}

const ConfigBlock &box_colours() {
    return Config ? *Config : DefaultColours;
}

void put_box_message(const char *message, const ColourPair &colours) {
    constexpr int Column = 20, Width = 42;
    std::string text = message ? message : "";
    if (static_cast<int>(text.size()) <= Width) {
        put_text(Column, 11, colours, text.c_str());
        return;
    }
    // Trailing blanks show as the box's own blanks.
    std::string trimmed = trim_right(text);
    // The 43 characters of DiskFull end in two blanks; the 41 left fit one row.
    if (static_cast<int>(trimmed.size()) <= Width) {
        put_text(Column, 11, colours, trimmed.c_str());
        return;
    }
    // Wrap at a blank; the second line stands under the text after the number.
    int indent = starts_with_number(trimmed) ? 7 : 0;
    int last = static_cast<int>(trimmed.size()) - 1;
    for (int pass = 0; pass < 2; ++pass) {
        // Looks leftwards for the last usable blank; staying above indent spares the blanks around
        // the number's dash. NoMemory has 44 characters and blanks at 42 and 33: the first would
        // leave only "!", so the break falls at 33 and "Function !" goes below. The second pass
        // accepts such a remainder when the first found no break.
        for (int b = Width < last ? Width : last; b > indent; --b) {
            if (trimmed[b] != ' ') continue;
            std::string first = trim_right(trimmed.substr(0, b));
            std::string rest = trimmed.substr(b + 1);
            while (!rest.empty() && rest.front() == ' ')
                rest.erase(0, 1);
            if (first.empty() || rest.empty()) continue;
            if (static_cast<int>(rest.size()) > Width - indent) break; // earlier breaks: longer
            if (pass == 0 && !has_alnum(rest)) continue; // no lone "!" on a line of its own
            put_text(Column, 11, colours, first.c_str());
            put_text(Column + indent, 12, colours, rest.c_str());
            return;
        }
    }
    // No blank to break at: cut into two rows of the box's width.
    put_text(Column, 11, colours, trimmed.substr(0, Width).c_str());
    put_text(Column, 12, colours, trimmed.substr(Width, Width).c_str());
}

void take_keys_from_now() {
    terminal_flush();
    keyboard_drop_typeahead();
}

int read_box_key() {
    int c = console_read_char();
    if (c == 0 && !terminal_termination_requested()) console_read_char();
    return c;
}

} // namespace tvx
