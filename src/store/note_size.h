#pragma once
// Note Size: the note length of the FileTable changed, every note cut or filled up with spaces.
namespace tvx {

enum class Relayout {
    Unchanged, // the size is already in use
    NoMemory,  // no memory for the new table: the table as it was
    Done,      // the table has the new size, the editor back home
};

// Lays the FileTable out again with notes of new_size bytes.
Relayout relayout_notes(int new_size);
// The note size chosen: the table re-laid out and the options' NoteSize set. A shorter size
// (whose loss the user has confirmed) is the configured one even when the re-layout finds no
// memory; a longer one only once the table has it.
Relayout apply_note_size(int new_size);

} // namespace tvx
