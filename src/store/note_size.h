#pragma once
// Note Size: the note length of the FileTable changed, every note cut or filled up with spaces.
namespace tvx {

// The value left in ListChanged: -1 the table was re-laid out, 1 no memory for it, 0 nothing
// changed; 1 (ListChanged 0) when there was no memory for the box.
int note_size_dialog();
// Asks "5032 - Note Data May be Lost!" and re-lays out on "Y"; sets ListChanged.
void confirm_shrink(int new_size);
// 0 the size is already in use, 1 no memory (0020 shown, the table as it was), -1 done.
int relayout_notes(int new_size);

} // namespace tvx
