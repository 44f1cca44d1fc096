#include "commands/text_colors.h"

#include <cstdint>
#include <initializer_list>

#include "dialogs/box.h"
#include "dialogs/key_input.h"
#include "dialogs/messages.h"
#include "platform/terminal/key_codes.h"
#include "screen/text_output.h"
#include "store/config_block.h"

namespace tvx {

namespace {

constexpr int Left = 17, Top = 5, Right = 75, Bottom = 22;
constexpr int PointerColumn = 21, LabelColumn = 25;
constexpr int ForegroundColumn = 49, BackgroundColumn = 66;
constexpr int WholeWindow = 99;
constexpr int ColourCount = 16;

// The entries in screen order, each with its row, label, pair and the part that shows it.
struct Entry {
    int row;
    const char *label;
    ColourPair ConfigBlock::*pair;
    int part;
};
constexpr Entry Entries[] = {
    {9, "Constant Color ", &ConfigBlock::ConstantColor, 1},
    {11, "Border Color ", &ConfigBlock::BorderColor, WholeWindow},
    {13, "Messages Color", &ConfigBlock::MessagesColor, 3},
    {15, "Text Color", &ConfigBlock::TextColor, 4},
    {17, "Primary Window", &ConfigBlock::PrimaryWindowColor, 5},
    {19, "Secondary Window", &ConfigBlock::SecondaryWindowColor, 6},
};
constexpr int EntryCount = 6;

const Entry &entry_of(int entry) {
    return Entries[entry - 1];
}

void frame_and_title(const ColourPair &frame) {
    const ConfigBlock &c = *Config;
    draw_frame(Left, Top, Right, Bottom, 'd', 'd', frame.foreground, frame.background);
    put_text(33, Top, c.ConstantColor, " Modify Color Attributes ");
}

void put_number(int column, int row, int value) {
    const ColourPair &text = Config->TextColor;
    put_textf(column, row, text.foreground, text.background, "%3hd", static_cast<short>(value));
}

void draw_pointer(int entry) {
    put_text(PointerColumn, entry_of(entry).row, Config->SecondaryWindowColor, "\xCD\xCD>");
}

void clear_pointer(int entry) {
    put_text(PointerColumn, entry_of(entry).row, Config->BorderColor, "   ");
}

// Draws one part of the window (1 to 6), or the whole window for 99.
void draw_colour_editor(int part) {
    const ConfigBlock &c = *Config;
    switch (part) {
    case 1:
        put_text(46, 7, c.ConstantColor, "Foreground");
        put_text(63, 7, c.ConstantColor, "Background");
        for (const Entry &e : Entries)
            put_text(LabelColumn, e.row, c.ConstantColor, e.label);
        break;
    case 2:
        fill_area(Left, Top, Right, Bottom, c.BorderColor.foreground, c.BorderColor.background,
                  ' ');
        break;
    case 3: put_text(27, 21, c.MessagesColor, "+ Changes Foreground, - Changes Background"); break;
    case 4:
        for (const Entry &e : Entries) {
            put_number(ForegroundColumn, e.row, (c.*e.pair).foreground);
            put_number(BackgroundColumn, e.row, (c.*e.pair).background);
        }
        break;
    case 5: frame_and_title(c.PrimaryWindowColor); break;
    case 6: frame_and_title(c.SecondaryWindowColor); break;
    case WholeWindow:
        // The frame last seen is the secondary window's.
        for (int p : {2, 5, 1, 4, 3, 6})
            draw_colour_editor(p);
        break;
    default: break;
    }
}

// Steps the foreground ('+') or the background ('-') of an entry's pair (1 to 6) and shows it.
void change_colour(int key, int entry) {
    const Entry &e = entry_of(entry);
    ColourPair &pair = Config->*e.pair;
    bool foreground = key == '+';
    // Both keys count up, from 15 back to 0.
    std::int16_t &word = foreground ? pair.foreground : pair.background;
    word = static_cast<std::int16_t>((word + 1) % ColourCount);
    put_number(foreground ? ForegroundColumn : BackgroundColumn, e.row, word);
}

} // namespace

Reaction text_colors_command() {
    if (!Config) return Reaction::Stay; // nothing to edit before start-up has built the options
    Box box;
    if (!box.open(Left, Top, Right, Bottom)) {
        show_error(msg::NoMemory);
        return Reaction::Stay;
    }
    int entry = 1;
    draw_colour_editor(WholeWindow);
    draw_pointer(entry);
    for (;;) {
        int code = read_key();
        if (code == key::Esc) break;
        if (code == '+' || code == '-') {
            change_colour(code, entry);
            draw_colour_editor(entry_of(entry).part);
            draw_pointer(entry);
        } else if (code == key::Up || code == key::Down) {
            clear_pointer(entry);
            entry = code == key::Up ? (entry + EntryCount - 2) % EntryCount + 1
                                    : entry % EntryCount + 1;
            draw_pointer(entry);
        }
    }
    box.close();
    // The whole screen in the new colours; the pull-down's saved cells are stale now.
    return Reaction::RedrawScreen;
}

} // namespace tvx
