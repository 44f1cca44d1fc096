#pragma once
// The box of File Information and Disk Information: rows 5 to 14, columns 20 to 50, a label
// and its value a row.
#include <string>

#include "dialogs/box.h"

namespace tvx {

// The inside of the box ends at this column: a value must end there too.
constexpr int InformationInsideRight = 49;

// The backup, the blank inside in TextColor, the frame and the title in one pair; false when no
// memory could be had for the backup (nothing drawn).
bool open_information_box(Box &box, const ColourPair &frame, const char *title);
// A label (column 23) and its value on one row: the label in ConstantColor, the value in
// TextColor.
void put_figure(int row, const char *label, int value_column, const std::string &value);
// printf's text, up to 63 characters.
std::string formatted(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace tvx
