#pragma once
// The notes database changed on disk behind this program's back (a Samba client, a copy of the
// program on another machine, a sync tool, an older file put back) is merged at the next save,
// never written over. The load remembers what it read; every save looks at the file again first.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

// A digest of bytes, and how many went in: the same however the bytes are split up. Four
// words at a time, each into a lane of its own, so that the lanes' steps overlap.
struct NotesDigest {
    static constexpr std::size_t Block = 32;
    std::array<std::uint64_t, 4> lanes = {0xCBF29CE484222325ull, 0x9E3779B97F4A7C15ull,
                                          0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull};
    std::uint64_t size = 0;
    std::array<std::uint8_t, Block> tail{}; // the bytes of a block not yet whole; zeros after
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
void merge_loaded_record(const std::uint8_t *record, int size);
bool merge_load_end();
// Whether the file just read was written so shortly before that a writer may still be at it.
bool merge_loaded_just_written();
// Waits a moment, on the real clock, for a writer to finish before the file is read again.
void merge_reread_pause();

// A note both sides changed to different texts: its name field, and the digests
// (merge_digest) of this side's text and of the file's.
struct MergeClash {
    std::array<std::uint8_t, 12> field{};
    std::uint64_t ours = 0, theirs = 0;
};
// What the caller has decided about the clashes an earlier save met. A clash is decided when
// its name, and both its texts, are those of a clash answered; any other is open.
struct MergeDecisions {
    // An open clash ends the save with MergeResult::Clash for the caller to ask about; else
    // (nobody can be asked) the file's text stays and this side's goes to a recovery file.
    bool can_ask = false;
    std::vector<MergeClash> ours; // answered: this side's text
};

enum class MergeResult {
    Save,         // the table (merged where the file had changed) may be saved
    Settled,      // the file on disk already holds every note of the merge: nothing to write
    Failed,       // the changed file could not be read: nothing may be written over it
    KeptApart,    // both versions kept: the file stays, the table's notes are in a recovery file
    BeingWritten, // another program is writing the file: look again in a moment
    Clash,        // open clashes (can_ask): nothing changed, ask and save again
};
// What a merge tells its caller besides its result.
struct MergeReport {
    bool list_changed = false;       // the table took notes (or the note size) of the file
    std::vector<MergeClash> clashes; // the open clashes of MergeResult::Clash
    std::string kept_in;             // the recovery file of this side's notes of a clash
};
// Before a save: when the file changed since it was loaded or last saved, looks at it
// (store/disk_look.h: a file being written is not taken) and merges it into the table. The
// table takes the larger of the two note sizes. damaged: the file could not be read in full at
// the load; after a merge, whether the file now there could not (the save keeps it aside).
MergeResult merge_with_disk(bool &damaged, const MergeDecisions &decisions, MergeReport &report);
// Right before the file is written over or deleted: true when it is still as the merge saw it
// and no other program holds it open for writing.
bool merge_disk_unchanged();
// For New: whether the file on disk holds a note this side never loaded (added or changed
// there since the load or last save).
enum class DiskNotes { AsKnown, NewNotes, BeingWritten, Unreadable };
DiskNotes merge_disk_has_new_notes();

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
