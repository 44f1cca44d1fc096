#pragma once
// Information, File Attributes: the DOS attribute bits of the selected file.
namespace tvx {

// " File Attributes ": the selected file's read-only, system, hidden and archive bits as they
// are (Current) and as the user marks them (New, starting empty); Enter writes the new set when
// it differs, Esc leaves the file as it was. The last key stays in LastKey.
void edit_file_attributes();

} // namespace tvx
