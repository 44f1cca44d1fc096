#pragma once
// The listed directory: its path, the handles of its two files, kept open between operations,
// and whether the list must be drawn again because the table changed under it.
#include <cstdint>
#include <string>

namespace tvx {

struct DirectoryState {
    std::string CurrentPath;
    int ConfigHandle = -1; // "TAMRO###.CFG"; above 0 counts as open
    int NotesHandle = -1;  // "TAMRO###.DB"; above 0 counts as open
    // -1 once the table was rebuilt, re-sorted or lost a file: the pull-down loop redraws the
    // list when it ends. Change Path and Note Size set it back to 0 when they start. The store
    // itself no longer writes it: its results say so, and the commands' Reaction::RedrawList
    // reaches the loops through it until they act on reactions.
    std::int16_t ListChanged = 0;
};

extern DirectoryState Directory;

} // namespace tvx
