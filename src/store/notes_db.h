#pragma once
// "TAMRO###.DB": NoteSize byte, SortOrder byte, then FileRecords, DOS text-mode encoded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/file_table.h"
#include "store/notes_merge.h"
#include "store/notes_recovery.h"

namespace tvx {

extern const char NotesFileName[]; // "TAMRO###.DB"

// Reads the header from NotesHandle: a NoteSize of 1-255 and the SortOrder are taken.
// A database that cannot be read in full (a read error, NoteSize 0, a file that ends inside a
// record) is kept under a numbered name beside it (TAMRO###.001 ...) before the next save
// replaces or removes it (SaveOutcome::kept_as). While another program holds the directory,
// every save fails until the lock can be taken.
void read_db_header();
enum class MatchResult {
    Matched,
    NoDatabase, // none is open: every note blank
    NoMemory,   // for the matching's buffer: the notes are not all there
};
// Copies the stored notes onto the FileTable by name. progress hears Matching, and Matched when
// it is done.
MatchResult match_notes(LoadProgress progress = nullptr);

enum class SaveResult {
    Saved,        // saved, or nothing to save
    Failed,       // the write failed (cause its errno; 0 when another program holds the lock)
    Refused,      // nothing was written, for reason
    NoMemory,     // for the save's buffer
    KeptApart,    // nothing written over the file on disk, this side's notes are in kept_in
    BeingWritten, // another program is writing the file: nothing written, save again shortly
    Clash,        // the file changed the same notes (clashes): nothing written, ask, save again
};
struct SaveOutcome {
    SaveResult result = SaveResult::Saved;
    int cause = 0;
    std::string reason;
    // A damaged database was kept under this name before the result ("1013").
    std::string kept_as;
    // The merge put notes from the file on disk into the table: the list shows them.
    bool list_changed = false;
    std::vector<MergeClash> clashes; // of Clash
    std::string kept_in;             // the recovery file of KeptApart (or of a clash's notes)
    // The state directory cannot be used (first met at this save, said once a run): notes do
    // not follow their files, and the gone files' records stay in the database.
    std::string state_problem;
    bool saved() const { return result == SaveResult::Saved; }
};
// Writes the FileTable (compact 1: only records with a note). The old file stands unless the
// result is Saved. The file changed on disk is merged first (store/notes_merge.h); a clash is
// the caller's to ask about when decisions say it can ask (Clash, then save again with the
// answer), else the file's text of a clash stays and this side's goes to a recovery file.
// A file another program is writing is not written over (BeingWritten): the caller waits and
// saves again (store/disk_look.h), or gives up with keep_notes_apart_now. While another
// TAMROVEX holds the directory, notes not saved go to a recovery file (KeptApart).
SaveOutcome save_notes(int compact, const MergeDecisions &decisions = {});
// Nothing written over the file on disk: the table's notes kept in a recovery file for the
// reason given (KeptApart, or Failed when it cannot be written). With nothing unsaved there is
// nothing to keep: Saved, the file left as it is.
SaveOutcome keep_notes_apart_now(KeptBecause why);
// New, after "1021": whether the database on disk may be deleted as it stands (Delete), holds
// notes this side never loaded (AskFirst: "1016", then clear_notes_merged or nothing), is being
// written (BeingWritten: look again shortly), or cannot be read (Unreadable: nothing deleted).
enum class NewNotesCheck { Delete, AskFirst, BeingWritten, Unreadable };
NewNotesCheck check_new_notes();
// Every note of the table blank, merged with the file on disk: what the other side added or
// changed stays in the file (saved compacting), the rest is gone.
SaveOutcome clear_notes_merged();
void compact_file_table();
// New, before the directory is loaded again without it: the database of the listed directory
// deleted (unless it is another program's), the editor home, and no note is taken from
// elsewhere at that load.
void delete_notes_database();
// How a load takes the directory's lock. Take tries once: without it the notes are read only
// ("1014"), until a save finds the lock free. Wait tries for a
// few seconds (the script modes that write). None takes none (the modes that only read).
// A program without the lock takes it at a save once it is free, and merges as any other.
enum class NotesLock { Take, Wait, None };
enum class NotesOpen {
    Opened,     // or there is none
    InUse,      // another program holds the lock (Take, Wait): the notes are read only
    Unreadable, // there, but it cannot be read: the cause is notes_unreadable_cause()
};
// Opens the notes database of the current directory into NotesHandle (for reading: nothing is
// written through it, every save replaces the file) and reads its header when it opened. Takes the
// directory's lock first. A database that is there but cannot be read is left alone: the notes are
// read only and every save is refused with the cause.
NotesOpen open_notes_db(NotesLock lock = NotesLock::Take);
// The errno of a database that is there but cannot be read (0: none).
int notes_unreadable_cause();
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
