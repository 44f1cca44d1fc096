#pragma once
// The listed directory's path on the bottom screen row.
namespace tvx {

// The path from column 2, in TextColor: what fits of it (store/path_text.h, path_line_text).
void show_current_path();
// The same over the old path: the whole line blanked in TextColor first.
void show_new_path();

} // namespace tvx
