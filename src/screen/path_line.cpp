/*
 * Draws the listed directory's path on the bottom row in the options' text colour, and draws
 * nothing while Config is null.
 */
#include "screen/path_line.h"

#include <cstddef>
#include <string>

#include "screen/text_output.h"
#include "store/config_block.h"
#include "store/directory_state.h"
#include "store/path_text.h"

namespace tvx {

namespace {

constexpr int PathColumn = 2, PathRow = 24;
constexpr std::size_t PathLineWidth = 80 - PathColumn;

} // namespace

void show_current_path() {
    if (!Config) return;
    put_page_text(PathColumn, PathRow, Config->TextColor,
                  path_line_text(Directory.CurrentPath, PathLineWidth).c_str());
}

void show_new_path() {
    if (!Config) return;
    // put_page_text writes only as many cells as its text has, hence the blanks over the old path.
    put_text(PathColumn, PathRow, Config->TextColor, std::string(PathLineWidth, ' ').c_str());
    show_current_path();
}

} // namespace tvx
