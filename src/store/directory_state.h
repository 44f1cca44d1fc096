#pragma once
// The listed directory: its path and the handles of its two files, kept open between
// operations.
#include <string>

namespace tvx {

struct DirectoryState {
    std::string CurrentPath;
    int ConfigHandle = -1; // "TAMRO###.CFG"; above 0 counts as open
    int NotesHandle = -1;  // "TAMRO###.DB"; above 0 counts as open
};

extern DirectoryState Directory;

} // namespace tvx
