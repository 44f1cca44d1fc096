#pragma once
// "TAMRO###.DB": NoteSize byte, SortOrder byte, then FileRecords, DOS text-mode encoded.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tvx {

extern const char NotesFileName[]; // "TAMRO###.DB"

// Reads the header from NotesHandle: a NoteSize of 1-255 and the SortOrder are taken.
// A database that cannot be read in full (a read error, NoteSize 0, a file that ends inside a
// record) is kept under a numbered name beside it (TAMRO###.001 ...) before the next save
// replaces or removes it, and "1013" says so. While another program holds the directory,
// "1014" is shown at the load and every save fails until the lock can be taken.
void read_db_header();
// Copies the stored notes onto the FileTable by name; 0 done, -1 no database, 1 failure.
int match_notes();
// Writes the FileTable (compact 1: only records with a note). 0 saved (or nothing to save),
// 1 the save failed: "1011 - Error While Saving Notes !" has been shown, the old file stands.
int save_notes(int compact);
void compact_file_table();
// New: 0 done or cancelled, 1 the reload failed.
int delete_all_notes();
// How a load takes the directory's lock. Take tries once: without it the notes are read only
// ("1014"), until a save finds the lock free and the database as it was loaded. Wait tries for a
// few seconds (the script modes that write). None takes none (the modes that only read).
enum class NotesLock { Take, Wait, None };
// Opens the notes database of the current directory into NotesHandle (reading and writing,
// else reading only) and reads its header when it opened. Takes the directory's lock first.
// A database that is there but cannot be read is left alone: the notes are read only and every
// save is refused with the cause. 0; 1 when the stored notes cannot be had (that database, or
// with Wait the lock another program kept), which has been reported.
int open_notes_db(NotesLock lock = NotesLock::Take);
// True when the table holds notes that differ from those loaded or last saved (a save would
// write other records): what a program that must end without saving would lose.
bool notes_unsaved();
// The table as it stands is nothing to lose: notes taken from where they stay (the files' own
// comments) are on disk already.
void notes_as_loaded();
// The bytes a save writes (compact 1: only the records with a note), DOS text-mode encoded, in
// a block from mem_alloc that the caller releases with mem_free; records: how many it holds.
// nullptr when the block cannot be had.
std::uint8_t *notes_file_bytes(int compact, std::size_t &size, std::size_t &records);
// Back to a fresh program's state.
void notes_db_reset();

} // namespace tvx
