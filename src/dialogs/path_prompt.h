#pragma once
// The one-line path prompt of Change Path and Save Options: rows 5 to 7, columns 5 to 73, the
// title on the top border, the path field on row 6.
#include <string>

#include "dialogs/box.h"
#include "store/config_block.h"

namespace tvx {

constexpr int PathFieldSize = ConfigPathSize; // 65 characters

// Opens the prompt's box; false when no memory could be had for it (nothing drawn).
bool open_path_prompt(Box &box);
// Draws the prompt in the open box with its title and frame colours, puts field_text (at most
// PathFieldSize characters, as path_to_field makes it of a host path) in the field and runs the
// line input over it. input (PathFieldSize + 1 bytes) holds what was typed; the result is
// edit_field's.
int edit_path_prompt(const Box &box, const char *title, const ColourPair &frame,
                     const std::string &field_text, char *input);

} // namespace tvx
