#pragma once
// The notes database changed on disk behind this program's back (a Samba client, a copy of the
// program on another machine, a sync tool, an older file put back) is merged at the next save,
// never written over. The load remembers what it read; every save looks at the file again first.
#include <cstddef>
#include <cstdint>

namespace tvx {

// A digest of bytes, and how many went in: the same however the bytes are split up.
struct NotesDigest {
    std::uint64_t value = 0xCBF29CE484222325ull; // FNV-1a over 8-byte words
    std::uint64_t size = 0;
    std::uint64_t word = 0; // the bytes of a word not yet whole
    void add(const std::uint8_t *bytes, std::size_t n);
    // All of it in one number (the last bytes and the count too).
    std::uint64_t sum() const;
    bool operator==(const NotesDigest &) const = default;
};

// The load, around each reading of the database open as NotesHandle (or none): begin before the
// first byte; every byte read from the start of the file, in order; each stored record in file
// order with the note bytes the table took from it; end once read. merge_load_end is false when
// the file changed while it was read (a writer in the middle of it): read it again.
void merge_load_begin();
void merge_loaded_bytes(const std::uint8_t *bytes, std::size_t n);
void merge_loaded_record(const std::uint8_t *record, int note_bytes);
bool merge_load_end();
// Whether the file just read was written so shortly before that a writer may still be at it.
bool merge_loaded_just_written();
// Waits a moment, on the real clock, for a writer to finish before the file is read again.
void merge_reread_pause();

// The answer to "the file on disk and the table changed the same note".
enum class ClashAnswer {
    Merge,      // this side's text where both changed
    KeepApart,  // both versions kept: the file as it is, the table's notes in a recovery file
    NobodyAsked // the file's text stays, this side's of the clash goes to a recovery file
};
using ClashQuestion = ClashAnswer (*)();

enum class MergeResult {
    Save,     // the table (merged where the file had changed) may be saved
    Settled,  // the file on disk already holds every note of the merge: nothing to write
    Failed,   // the changed file could not be read: nothing may be written over it
    KeptApart // both versions kept: the file stays, the table's notes are in a recovery file
};
// Before a save: when the file changed since it was loaded or last saved, reads it and merges it
// into the table; a clash is put to ask, or where nobody can be asked (no question), the file's
// side is kept and this side's notes of the clash go to a recovery file. damaged: the file could
// not be read in full at the load; after a merge, whether the file now there could not (the
// save keeps it aside). list_changed is set when the table took notes of the file.
MergeResult merge_with_disk(bool &damaged, ClashQuestion ask, bool &list_changed);
// True when the file on disk is the one last read or written and holds exactly these bytes.
bool merge_disk_holds(const NotesDigest &bytes);
// After a save: the table is on disk (in the file open as handle, with these bytes), or there
// is no file (handle -1).
void merge_saved(int handle, const NotesDigest &bytes);

// Records of files the table does not list that the other side added or changed (a file it
// made since the listing): every save writes them after the table, until the next load.
std::size_t merge_carried_count();
// The carried record i, laid out as the table's records are (RecordSize bytes into out).
void merge_carried_record(std::size_t i, std::uint8_t *out);

// Whether the record's note was there (not blank) when the database was loaded or last saved.
bool merge_base_had_note(const std::uint8_t *record);
void notes_merge_reset();

} // namespace tvx
