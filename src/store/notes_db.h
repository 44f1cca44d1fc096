#pragma once
// "TAMRO###.DB": NoteSize byte, SortOrder byte, then FileRecords, DOS text-mode encoded.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tvx {

extern const char NotesFileName[]; // "TAMRO###.DB"

// Reads the header from NotesHandle: a NoteSize of 1-255 and the SortOrder are taken.
// A database that cannot be read in full (a read error, NoteSize 0, a file that ends inside a
// record, one that is there but cannot be opened) is kept under a numbered name beside it
// (TAMRO###.001 ...) before the next save replaces or removes it, and "1013" says so. While
// another program holds the directory, "1014" is shown at the load and every save fails.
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
// else reading only) and reads its header when it opened. Takes the directory's lock first.
void open_notes_db();
// Opens it for reading only, without the lock (a search that changes nothing), and reads its
// header.
void open_notes_db_to_read();
// The bytes a save writes (compact 1: only the records with a note), DOS text-mode encoded, in
// a block from mem_alloc that the caller releases with mem_free; records: how many it holds.
// nullptr when the block cannot be had.
std::uint8_t *notes_file_bytes(int compact, std::size_t &size, std::size_t &records);
// Back to a fresh program's state.
void notes_db_reset();

// The DOS text-mode translation: every 10 written as 13 10; a 13 right before a 10 dropped.
std::string text_encode(const std::string &data);
std::string text_decode(const std::string &bytes);

} // namespace tvx
