#pragma once
// Data-only state: may be read from any folder.
// The shell's record: the directories, the two open files, the flags the commands share.
#include <cstdint>
#include <string>

namespace tvx {

struct AppState {
    std::string StartDirectory;
    int StartDrive = 2; // C
    std::string CurrentPath;
    int ConfigHandle = -1;
    int NotesHandle = -1;
    std::int16_t QuitFlag = 0;
    std::int16_t ListChanged = 0;
    int SelectionLine = 99;
};

extern AppState App;

} // namespace tvx
