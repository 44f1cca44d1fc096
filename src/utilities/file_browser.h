#pragma once
// Utilities, Browse Selected File: the file's bytes a page at a time.
namespace tvx {

// " Browse File ": the selected file's bytes, 57 x 17 a page, each byte shown as its glyph;
// Down or PgDn shows the next page, Esc ends. Forwards only.
void browse_selected_file();
// Reads and shows the next page: 1 when the end of the file has been reached (now or before),
// else 0.
int browse_next_page();

} // namespace tvx
