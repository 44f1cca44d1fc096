/*
 * Holds the editor's one shared view state and resets its position, leaving InsertMode alone.
 */
#include "store/edit_view.h"

namespace tvx {

EditViewState EditView;

void reset_edit_view() {
    EditView.TopRecord = 0;
    EditView.CursorRow = 0;
    EditView.CursorColumn = FirstNoteColumn;
    EditView.NotePosition = 1;
    EditView.ScrollOffset = 0;
}

} // namespace tvx
