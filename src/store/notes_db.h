#pragma once
// "TAMRO###.DB": NoteSize byte, SortOrder byte, then FileRecords, DOS text-mode encoded.
#include <string>

namespace tvx {

extern const char NotesFileName[]; // "TAMRO###.DB"

// Reads the header from NotesHandle: a NoteSize of 1-255 and the SortOrder are taken.
void read_db_header();
// Copies the stored notes onto the FileTable by name; 0 done, -1 no database, 1 failure.
int match_notes();
// Writes the FileTable (compact 1: only records with a note). 0 saved (or nothing to save),
// 1 the save failed: "1011 - Error While Saving Notes !" has been shown, the old file stands.
int save_notes(int compact);
void compact_file_table();
// New: 0 done or cancelled, 1 the reload failed.
int delete_all_notes();
// Opens the notes database of the current directory into NotesHandle (reading and writing,
// else reading only) and reads its header when it opened.
void open_notes_db();

// The DOS text-mode translation: every 10 written as 13 10; a 13 right before a 10 dropped.
std::string text_encode(const std::string &data);
std::string text_decode(const std::string &bytes);

} // namespace tvx
