/*
 * Gathers the selected file's statistics, then draws them in the shared information box and waits
 * for one key. The lookup comes before the box is opened, so a missing file leaves the screen
 * untouched.
 */
#include "commands/file_information.h"

#include <optional>

#include "commands/information_box.h"
#include "dialogs/key_input.h"
#include "screen/text_output.h"
#include "utilities/file_information.h"
#include "utilities/selected_file.h"

namespace tvx {

Reaction file_information_command() {
    std::optional<FileStatistics> s = selected_file_statistics();
    if (!s) return Reaction::Stay;
    Box box;
    if (!open_information_box(box, box_colours().PrimaryWindowColor, " File Statistics "))
        return Reaction::Stay;
    const ColourPair &text = box_colours().TextColor;
    put_textf(30, 6, text.foreground, text.background, "%-12s",
              name_field_text(selected_record()).c_str());
    // A size of 13 digits would run over the frame.
    constexpr int Column = 38;
    // Columns 38 to 49 leave 49 - 38 + 1 = 12 cells, the width given to fitted_figure. The %-8s
    // pads a shorter figure and never cuts a longer one.
    put_figure(
        8, "File Size    : ", Column,
        formatted("%-8s", fitted_figure(s->size, InformationInsideRight - Column + 1).c_str()));
    put_figure(10, "Last Updated : ", Column,
               formatted("%02d/%02d/%02d", s->month, s->day, s->year));
    put_figure(12, "Update Time  : ", Column,
               formatted("%02d:%02d:%02d", s->hours, s->minutes, s->seconds));
    read_key();
    return Reaction::Stay;
}

} // namespace tvx
