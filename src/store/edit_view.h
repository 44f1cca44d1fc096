#pragma once
// Where the note editor stands over the FileTable, and the geometry of the list it edits. The
// record lives with the table because every rebuild or re-sort of the table puts it back home
// (reset_edit_view); the editor above moves it.
#include <cstddef>

namespace tvx {

constexpr int ListRows = 19;        // list rows on screen rows 3 ... 21
constexpr int FirstListRow = 3;     // screen row of list row 0
constexpr int FirstNoteColumn = 17; // screen column of a note window's first cell
constexpr int NoteWindowWidth = 59; // note cells on screen, columns 17 ... 75
constexpr int LastNoteColumn = FirstNoteColumn + NoteWindowWidth - 1;
// The text cursor's home, the first note cell of list row 0, as set_cursor_position takes it
// (1-based).
constexpr int HomeCursorColumn = FirstNoteColumn + 1, HomeCursorRow = FirstListRow + 1;

struct EditViewState {
    std::size_t TopRecord = 0;
    int CursorRow = 0;                  // 0 ... 18, screen row 3 + CursorRow
    int CursorColumn = FirstNoteColumn; // 17 ... 75
    int NotePosition = 1;               // 1 ... NoteSize + 1
    int ScrollOffset = 0;
    int InsertMode = 0;
};

extern EditViewState EditView;

// First record, first note cell, no scroll; draws nothing.
void reset_edit_view();

} // namespace tvx
