#include "store/sort_criteria.h"

#include <cstdint>
#include <iterator>

#include "dialogs/box.h"
#include "dialogs/config_block.h"
#include "dialogs/key_input.h"
#include "platform/key_codes.h"
#include "screen/text_output.h"
#include "store/name_sort.h"

namespace tvx {

namespace {

constexpr int Left = 20, Top = 5, Right = 50, Bottom = 14;
constexpr int ItemColumn = 30, MarkerColumn = 26;
constexpr int HighlightForeground = 0, HighlightBackground = 7; // whatever the colours

// The choices by SortOrder code, SortFullName to SortExtension.
struct Criterion {
    const char *text;
    int row;
};
constexpr Criterion Criteria[] = {{"FULL NAME", 9}, {"NAME ONLY", 11}, {"EXT. ONLY", 13}};
constexpr int CriterionCount = SortExtension;
static_assert(std::size(Criteria) == CriterionCount);

const Criterion &criterion(int order) {
    return Criteria[order - SortFullName];
}

void draw_item(int order, bool highlighted) {
    const Criterion &c = criterion(order);
    if (highlighted)
        put_text(ItemColumn, c.row, HighlightForeground, HighlightBackground, c.text);
    else
        put_text(ItemColumn, c.row, box_colours().TextColor, c.text);
}

void draw_box(const Box &box) {
    const ConfigBlock &c = box_colours();
    box.fill(c.TextColor);
    box.frame('d', 'd', c.SecondaryWindowColor);
    put_text(28, Top, c.SecondaryWindowColor, " Sort Criteria ");
    put_text(26, 7, c.ConstantColor, "Select New Criteria:");
    for (int order = SortFullName; order <= SortExtension; ++order)
        draw_item(order, order == SortFullName);
    // The order in force, which the highlight does not move.
    if (c.SortOrder >= SortFullName && c.SortOrder <= SortExtension)
        put_text(MarkerColumn, criterion(c.SortOrder).row, c.SecondaryWindowColor, "\xCD\xCD>");
}

} // namespace

void sort_criteria_dialog() {
    Box box;
    if (!box.open(Left, Top, Right, Bottom)) return;
    draw_box(box);
    int selection = SortFullName;
    for (;;) {
        int code = read_key();
        if (code == key::Up || code == key::Down) {
            draw_item(selection, false);
            int step = code == key::Up ? CriterionCount - 1 : 1;
            selection = (selection - SortFullName + step) % CriterionCount + SortFullName;
            draw_item(selection, true);
        } else if (code == key::Enter) {
            if (Config) Config->SortOrder = static_cast<std::int16_t>(selection);
            resort_file_table(selection);
            break;
        } else if (code == key::Esc) {
            break;
        }
    }
    box.close();
}

} // namespace tvx
