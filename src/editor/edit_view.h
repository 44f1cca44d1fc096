#pragma once
#include <cstddef>

namespace tvx {

struct EditViewState {
    std::size_t TopRecord = 0;
    int CursorRow = 0;     // 0 ... 18, screen row 3 + CursorRow
    int CursorColumn = 17; // 17 ... 75
    int NotePosition = 1;  // 1 ... NoteSize + 1
    int ScrollOffset = 0;
    int InsertMode = 0;
};

extern EditViewState EditView;

// First record, first note cell, no scroll; draws nothing.
void reset_edit_view();

} // namespace tvx
