#pragma once
// Host paths (UTF-8, any length) in the program's 65-character path fields and on the bottom
// screen line (screen/path_line.h draws it), both in the notes' code page.
#include <cstddef>
#include <string>

namespace tvx {

// The field's text of a host path: its the notes' code page form, or "" when that is longer than
// maximum or would not give the same path back (a character the code page lacks).
std::string path_to_field(const std::string &host_path, std::size_t maximum);
// The host path of a field's text (the notes' code page, up to its zero byte).
std::string field_to_path(const char *field);
// What fits of a path on a line of width cells, in the notes' code page: the whole path, or "..."
// and its end, so that the directory's own name stays visible.
std::string path_line_text(const std::string &host_path, std::size_t width);

} // namespace tvx
