#include "store/notes_db.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/critical.h"
#include "platform/base/gallop.h"
#include "platform/base/memory.h"
#include "platform/base/packed_key.h"
#include "platform/base/text_mode.h"
#include "platform/fs/dos_lock.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/dosfs.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "store/config_block.h"
#include "store/config_file.h"
#include "store/descript_ion.h"
#include "store/directory_state.h"
#include "store/edit_view.h"
#include "store/file_table.h"
#include "store/note_text.h"
#include "store/notes_follow.h"
#include "store/notes_merge.h"
#include "store/notes_stream.h"

namespace tvx {

const char NotesFileName[] = "TAMRO###.DB";

namespace {
// Earlier versions replaced the notes and options files through ".~TAMRO###.DB.XXXXXX" and
// ".~TAMRO###.CFG.XXXXXX": the listing takes those for the program's own temporary files too.
const char *const EarlierTempBases[] = {NotesFileName, ConfigFileName};
[[maybe_unused]] const bool EarlierTempBasesNamed =
    (dos_name_earlier_temp_bases(EarlierTempBases, 2), true);
// A directory whose notes cover most of its files has the comments of the rest alone read.
[[maybe_unused]] const bool NotesFileNamed = (dos_name_notes_file(NotesFileName, NoteOffset), true);
} // namespace

namespace {

// What the last load found out about the database of the listed directory.
struct NotesDbState {
    bool damaged = false;     // a file is there that could not be read in full: kept at the save
    bool read_failed = false; // of the damage, a read error (not worth reading again at once)
    bool read_only = false;   // the lock is not ours: another program's notes, or none was taken
    bool lock_taken_later = true; // a save may take the lock once it is free
    int unreadable = 0;           // the errno of a database that is there but cannot be read
    DosFileStamp loaded;          // the database as it was loaded (none: there was none)
    bool has_baseline = false;    // the notes as loaded or last saved are known
    std::uint64_t baseline = 0;   // their fingerprint
};
NotesDbState NotesDb;

constexpr int LockWaitMs = 3000; // how long the script modes that write wait for the lock
constexpr int LockPollMs = 100;

constexpr std::size_t MostRecordSize = MaxNoteSize + NoteOffset;

bool has_note(std::size_t i) {
    return !note_is_blank(Files.note(i), Files.NoteSize);
}

// A digest of what a compacting save would write: the header and each record with a note, four
// words a step into four lanes. It is only ever compared with another of the same run.
std::uint64_t notes_fingerprint() {
    auto mix = [](std::uint64_t v, std::uint64_t w) {
        v = (v ^ w) * 0x100000001B3ull;
        return v ^ (v >> 29);
    };
    std::uint64_t a = 0xCBF29CE484222325ull, b = 0x9E3779B97F4A7C15ull, c = 0xC2B2AE3D27D4EB4Full,
                  d = 0x165667B19E3779F9ull;
    auto words = [&](const std::uint8_t *p) {
        std::uint64_t w[4];
        std::memcpy(w, p, sizeof w);
        a = mix(a, w[0]);
        b = mix(b, w[1]);
        c = mix(c, w[2]);
        d = mix(d, w[3]);
    };
    a = mix(a, static_cast<std::uint64_t>(Files.NoteSize) |
                   static_cast<std::uint64_t>(Config ? Config->SortOrder : SortFullName) << 8);
    const std::size_t size = static_cast<std::size_t>(Files.RecordSize);
    for (std::size_t i = 0; Files.storage && i < Files.EntryCount; ++i) {
        if (!has_note(i)) continue;
        const std::uint8_t *r = Files.record(i);
        std::size_t k = 0;
        for (; k + 32 <= size; k += 32)
            words(r + k);
        // The record's last bytes, as a block with zeros after them (every record is as long).
        std::uint8_t rest[32] = {};
        std::memcpy(rest, r + k, size - k);
        words(rest);
    }
    return mix(mix(mix(a, b), c), d);
}

void take_baseline() {
    NotesDb.baseline = notes_fingerprint();
    NotesDb.has_baseline = true;
}

// The lock within LockWaitMs: 0 taken, 1 another program kept it.
int wait_for_lock() {
    const std::uint64_t start = clock_now_ms();
    for (;;) {
        if (dos_lock_directory() == 0) return 0;
        if (clock_now_ms() - start >= LockWaitMs || terminal_termination_requested()) return 1;
        keyboard_sleep_ms(LockPollMs);
    }
}

// A program that started without the lock takes it when it has come free: its save then merges
// with whatever was saved meanwhile, as any save does. 0 taken; 1 still another program's.
int take_lock_now() {
    if (!NotesDb.lock_taken_later || dos_lock_directory() != 0) return 1;
    NotesDb.read_only = false;
    return 0;
}

void close_notes_handle() {
    if (Directory.NotesHandle > 0) dos_close(Directory.NotesHandle);
    Directory.NotesHandle = -1;
}

// A save that failed, with the host's cause. A critical error met on the way is covered by
// the save's own report.
SaveOutcome save_failed(SaveOutcome &outcome, int cause = errno) {
    if (CriticalErrorFlag == 'Y') CriticalErrorFlag = 'N';
    outcome.result = SaveResult::Failed;
    outcome.cause = cause;
    return outcome;
}

// A save refused before anything was written, with the reason.
SaveOutcome save_refused(SaveOutcome &outcome, const std::string &reason) {
    outcome.result = SaveResult::Refused;
    outcome.reason = reason;
    return outcome;
}

std::string unreadable_reason() {
    return std::string(NotesFileName) + ": " + std::strerror(NotesDb.unreadable);
}

// The damaged database is kept under another name now: told once, and the new one is sound.
void kept_aside(SaveOutcome &outcome, const std::string &kept) {
    NotesDb.damaged = false;
    outcome.kept_as = kept;
}

// The first FileRecord of each name field, letters without regard to case. The names are
// compared as integers: the twelve bytes upper-cased, big-endian. A table in order of its whole
// name fields, as a scan leaves it (its names upper case), is searched as it stands; any other
// gets an index of its names in that order, in a block from mem_alloc. Each search starts where
// the last one ended: the stored records come in the order of the table they were saved from.
class NameIndex {
  public:
    ~NameIndex() { mem_free(entries_); }
    bool build() {
        count_ = Files.EntryCount;
        if (in_name_order()) return true;
        entries_ = static_cast<PackedKey *>(mem_alloc(count_ * sizeof(PackedKey)));
        if (!entries_) return false;
        for (std::size_t i = 0; i < count_; ++i)
            entries_[i] = name_field_key(Files.record(i), static_cast<std::uint32_t>(i));
        // Of two records of one name the first comes first.
        std::sort(entries_, entries_ + count_, bytes_then_place_less);
        return true;
    }
    // The record of that name field, or -1.
    long find(const std::uint8_t *field) {
        const PackedKey key = name_field_key(field, 0);
        std::size_t at = gallop_lower_bound(
            count_, next_, [&](std::size_t i) { return bytes_less(key_at(i), key); });
        bool found = at < count_ && same_bytes(key_at(at), key);
        next_ = found ? at + 1 : at;
        if (!found) return -1;
        return entries_ ? static_cast<long>(entries_[at].place) : static_cast<long>(at);
    }

  private:
    PackedKey key_at(std::size_t i) const {
        return entries_ ? entries_[i] : PackedKey::of(Files.record(i), NameFieldSize, 0);
    }
    // Name fields in order and without lower-case letters, so that they are their own keys.
    static bool in_name_order() {
        for (std::size_t i = 0; i < Files.EntryCount; ++i) {
            const std::uint8_t *r = Files.record(i);
            for (int k = 0; k < NameFieldSize; ++k)
                if (r[k] >= 'a' && r[k] <= 'z') return false;
            if (i > 0 && std::memcmp(Files.record(i - 1), r, NameFieldSize) > 0) return false;
        }
        return true;
    }
    std::size_t count_ = 0;
    PackedKey *entries_ = nullptr; // none: the table is its own index
    std::size_t next_ = 0;         // where the next search starts
};

// Matches the stored records onto the table, reading the file as a stream: only a chunk, one
// record and the index are held, whatever the size of the file. Sets damaged when the file
// could not be read in full. 0, or 1 when the memory could not be had.
int match_stored_notes() {
    auto *block = static_cast<std::uint8_t *>(mem_alloc(NotesChunkSize + 2 * MostRecordSize));
    if (!block) return 1;
    std::uint8_t *buffer = block + NotesChunkSize;
    std::memset(buffer, ' ', MostRecordSize);
    NotesStream stream(Directory.NotesHandle, block, merge_loaded_bytes);
    std::uint8_t header[2];
    std::size_t got = 0;
    if (dos_seek(Directory.NotesHandle, 0, SEEK_SET) == 0) {
        got = stream.read(header, sizeof header);
    } else {
        NotesDb.damaged = NotesDb.read_failed = true;
    }
    // The stored records are laid out by the database's own note length; 0 is none.
    int stored_note = got > 0 ? header[0] : 0;
    if (got > 0 && stored_note == 0) NotesDb.damaged = true;
    NameIndex index;
    if (stored_note > 0 && got == sizeof header && Files.EntryCount > 0) {
        if (!index.build()) {
            mem_free(block);
            return 1;
        }
        std::size_t stored_size = static_cast<std::size_t>(stored_note) + NoteOffset;
        int copied = stored_note < Files.NoteSize ? stored_note : Files.NoteSize;
        // In file order, so that of two stored records of one name the later one wins.
        for (;;) {
            std::size_t n = stream.read(buffer, stored_size);
            if (n == 0) break;
            if (n < stored_size) {
                // The file ends inside a record: the bytes that did not come are blanks, never
                // the previous record's, which would give this file another file's note.
                NotesDb.damaged = true;
                std::memset(buffer + n, ' ', stored_size - n);
            }
            merge_loaded_record(buffer, copied);
            long i = index.find(buffer);
            if (i >= 0)
                std::memcpy(Files.note(static_cast<std::size_t>(i)), buffer + NoteOffset, copied);
            else if (n == stored_size)
                keep_unmatched_record(buffer, buffer + NoteOffset, stored_note);
            if (n < stored_size) break;
        }
    }
    if (stream.failed()) NotesDb.damaged = NotesDb.read_failed = true;
    mem_free(block);
    return 0;
}

} // namespace

namespace {

// The database's bytes made from the table a piece at a time, in a buffer of their own: the
// header, then each record kept (with compact only those with a note), 10 written as 13, 10.
class NotesContents final : public DosContents {
  public:
    explicit NotesContents(int compact) : compact_(compact) {}
    ~NotesContents() { mem_free(buffer_); }
    bool open() {
        buffer_ = static_cast<std::uint8_t *>(mem_alloc(PieceSize));
        return buffer_ != nullptr;
    }
    // The records that will be written.
    std::size_t records() const {
        std::size_t n = merge_carried_count() + follow_kept_count();
        for (std::size_t i = 0; i < count(); ++i)
            n += kept(i);
        return n;
    }
    std::size_t next(const std::uint8_t *&piece) override {
        piece = buffer_;
        std::size_t used = 0;
        if (!header_done_) {
            const std::uint8_t header[2] = {
                static_cast<std::uint8_t>(Files.NoteSize),
                static_cast<std::uint8_t>(Config ? Config->SortOrder & 0xFF : SortFullName)};
            used = text_encode_into(header, sizeof header, buffer_);
            header_done_ = true;
        }
        // Whole records, as long as one more fits even with every byte doubled.
        const std::size_t size = static_cast<std::size_t>(Files.RecordSize);
        for (; next_ < count() && used + 2 * size <= PieceSize; ++next_)
            if (kept(next_)) used += text_encode_into(Files.record(next_), size, buffer_ + used);
        // Then the records of files this table does not list, which another program added.
        std::uint8_t carried[MostRecordSize];
        for (; next_ == count() && carried_ < merge_carried_count() && used + 2 * size <= PieceSize;
             ++carried_) {
            merge_carried_record(carried_, carried);
            used += text_encode_into(carried, size, buffer_ + used);
        }
        // Then the records of gone files whose notes have no other place (notes_follow.h).
        for (; next_ == count() && carried_ == merge_carried_count() &&
               kept_ < follow_kept_count() && used + 2 * size <= PieceSize;
             ++kept_) {
            follow_kept_record(kept_, carried);
            used += text_encode_into(carried, size, buffer_ + used);
        }
        return used;
    }
    void restart() override {
        header_done_ = false;
        next_ = 0;
        carried_ = 0;
        kept_ = 0;
    }

  private:
    static constexpr std::size_t PieceSize = std::size_t(1) << 20;
    static std::size_t count() { return Files.storage ? Files.EntryCount : 0; }
    bool kept(std::size_t i) const { return !compact_ || has_note(i); }
    int compact_;
    std::uint8_t *buffer_ = nullptr;
    bool header_done_ = false;
    std::size_t next_ = 0, carried_ = 0, kept_ = 0;
};

} // namespace

std::uint8_t *notes_file_bytes(int compact, std::size_t &size, std::size_t &records) {
    NotesContents contents(compact);
    if (!contents.open()) return nullptr;
    records = contents.records();
    const std::uint8_t *piece = nullptr;
    size = 0;
    while (std::size_t n = contents.next(piece))
        size += n;
    auto *out = static_cast<std::uint8_t *>(mem_alloc(size));
    if (!out) return nullptr;
    contents.restart();
    // NOLINTNEXTLINE(bugprone-infinite-loop): n is the next piece's size, read each time round
    for (std::size_t at = 0; std::size_t n = contents.next(piece); at += n)
        std::memcpy(out + at, piece, n);
    return out;
}

void notes_db_reset() {
    NotesDb = NotesDbState{};
}

int notes_unreadable_cause() {
    return NotesDb.unreadable;
}

NotesOpen open_notes_db(NotesLock lock) {
    close_notes_handle();
    NotesDb = NotesDbState{};
    // The first program in a directory keeps its notes; a second one can only read them.
    switch (lock) {
    case NotesLock::Take: NotesDb.read_only = dos_lock_directory() != 0; break;
    case NotesLock::Wait: NotesDb.read_only = wait_for_lock() != 0; break;
    case NotesLock::None:
        NotesDb.read_only = true;
        NotesDb.lock_taken_later = false;
        break;
    }
    // For reading only, also when the lock is ours: a descriptor open for writing would make
    // this program a writer of the file to every other that looks (dos_probe_writers). A
    // read-only database is still read (its notes must not silently vanish).
    DosOwnFile found = DosOwnMissing;
    int h = dos_open_own(NotesFileName, DosReadOnlyMode, &found);
    // A database that is there but cannot be read (another user's) is not damaged: it is left
    // as it is, and the directory can only be viewed. One a Samba client's lease kept shut is
    // neither: the save reads and merges it.
    if (h < 0 && found == DosOwnRegular && errno != EAGAIN && errno != EWOULDBLOCK)
        NotesDb.unreadable = errno ? errno : EACCES;
    Directory.NotesHandle = h;
    if (h > 0) {
        NotesDb.loaded = dos_handle_stamp(h);
        read_db_header();
    }
    if (NotesDb.unreadable) {
        // A program that can save nothing here keeps no other from saving.
        if (!NotesDb.read_only) dos_unlock_directory();
        NotesDb.read_only = true;
        NotesDb.lock_taken_later = false;
        return NotesOpen::Unreadable;
    }
    if (NotesDb.read_only && lock != NotesLock::None) return NotesOpen::InUse;
    return NotesOpen::Opened;
}

void notes_as_loaded() {
    take_baseline();
}

bool notes_unsaved() {
    if (!Files.storage || Files.EntryCount == 0) return false;
    return !NotesDb.has_baseline || notes_fingerprint() != NotesDb.baseline;
}

void read_db_header() {
    if (Directory.NotesHandle <= 0 || dos_seek(Directory.NotesHandle, 0, SEEK_SET) != 0) return;
    // Two data bytes take at most four file bytes, and one more shows whether a 13 is data.
    char raw[5];
    long got = dos_read(Directory.NotesHandle, raw, sizeof raw);
    std::string data = text_decode(std::string(raw, got > 0 ? static_cast<std::size_t>(got) : 0));
    if (data.empty()) return;
    auto note_size = static_cast<std::uint8_t>(data[0]);
    if (note_size >= 1) { // 0 is no note length
        Files.NoteSize = note_size;
        if (Config) Config->NoteSize = note_size;
    }
    if (data.size() < 2) return;
    if (Config) Config->SortOrder = static_cast<std::uint8_t>(data[1]);
}

MatchResult match_notes(LoadProgress progress) {
    if (progress) progress(LoadStep::Matching);
    begin_matching_notes();
    if (Directory.NotesHandle <= 0) {
        merge_load_begin();
        merge_load_end();
        take_baseline();
        if (progress) progress(LoadStep::Matched);
        follow_moved_notes();
        return MatchResult::NoDatabase;
    }
    // A file written while it is read (a Samba client writing in place) is read again, also
    // one that reads as damaged and was written a moment ago: the writer may be in the middle
    // of it. One damaged long since is as it is.
    constexpr int MostReads = 10, DamagedReads = 3;
    for (int read = 1;; ++read) {
        merge_load_begin();
        if (match_stored_notes() != 0) return MatchResult::NoMemory;
        bool settled = merge_load_end();
        if (read == MostReads ||
            (settled && (!NotesDb.damaged || NotesDb.read_failed || read >= DamagedReads ||
                         !merge_loaded_just_written())))
            break;
        merge_reread_pause();
        NotesDb.damaged = NotesDb.read_failed = false;
        for (std::size_t i = 0; Files.storage && i < Files.EntryCount; ++i)
            std::memset(Files.note(i), ' ', static_cast<std::size_t>(Files.NoteSize));
    }
    take_baseline();
    if (progress) progress(LoadStep::Matched);
    follow_moved_notes();
    return MatchResult::Matched;
}

void compact_file_table() {
    std::size_t size = static_cast<std::size_t>(Files.RecordSize);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < Files.EntryCount; ++i) {
        if (!has_note(i)) continue;
        if (kept != i) std::memmove(Files.record(kept), Files.record(i), size);
        ++kept;
    }
    Files.EntryCount = kept;
    Files.table_size = kept * size;
}

SaveOutcome keep_notes_apart_now(KeptBecause why) {
    SaveOutcome outcome;
    if (!notes_unsaved()) return outcome; // nothing to lose: the file is left as it is
    if (keep_table_apart(why, outcome.kept_in) != 0) return save_failed(outcome);
    outcome.result = SaveResult::KeptApart;
    return outcome;
}

namespace {

// The host names of the listed files whose note was there when the database was loaded or last
// saved and is blank now.
std::vector<std::string> notes_cleared_here() {
    std::vector<std::string> cleared;
    for (std::size_t i = 0; Files.storage && i < Files.EntryCount; ++i)
        if (note_is_blank(Files.note(i), Files.NoteSize) && merge_base_had_note(Files.record(i)))
            cleared.push_back(record_host_name(i));
    return cleared;
}

SaveOutcome save_table(int compact, const MergeDecisions &decisions) {
    SaveOutcome outcome;
    // A table that shows nothing of the directory stands for none of its notes.
    if (Files.ListingError) return save_refused(outcome, std::strerror(Files.ListingError));
    if (NotesDb.unreadable) return save_refused(outcome, unreadable_reason());
    if (NotesDb.read_only && take_lock_now() != 0) {
        // Another program's notes are not ours to replace: the table's go to a recovery file
        // (once: the same table again writes none), and "1014" said why.
        if (!NotesDb.lock_taken_later || !notes_unsaved()) return save_failed(outcome, 0);
        return keep_notes_apart_now(KeptBecause::InUse);
    }
    // The notes cleared here since the load or the last save, before the merge takes any note
    // from the file on disk: the exchanges with other programs' descriptions learn of them once
    // the save is done (a note gone with a lost database is none of them).
    const std::vector<std::string> cleared = notes_cleared_here();
    // What this save drops is placed, or in the lost-and-found, before the file is replaced.
    follow_before_save();
    // A file changed on disk since it was read is merged into the table first, never written
    // over unread.
    MergeReport report;
    const MergeResult merged = merge_with_disk(NotesDb.damaged, decisions, report);
    outcome.list_changed = report.list_changed;
    outcome.kept_in = report.kept_in;
    switch (merged) {
    case MergeResult::Failed: return save_failed(outcome);
    case MergeResult::KeptApart: outcome.result = SaveResult::KeptApart; return outcome;
    case MergeResult::BeingWritten: outcome.result = SaveResult::BeingWritten; return outcome;
    case MergeResult::Clash:
        outcome.result = SaveResult::Clash;
        outcome.clashes = std::move(report.clashes);
        return outcome;
    case MergeResult::Settled:
        remember_saved_notes();
        remember_notes_cleared(cleared);
        if (compact) compact_file_table();
        take_baseline();
        return outcome;
    case MergeResult::Save: break;
    }
    // The table is written as it stands, a piece at a time, and compacted only once the new
    // file is in place, so that a failed save leaves the table too.
    NotesContents contents(compact);
    std::size_t kept = 0;
    if (Files.EntryCount > 0 && Files.storage) {
        if (!contents.open()) {
            outcome.result = SaveResult::NoMemory;
            return outcome;
        }
        kept = contents.records();
    }
    // The file is looked at once more right before it is written over: a writer that has
    // opened it since the merge's look is waited for.
    auto being_written = [&outcome] {
        outcome.result = SaveResult::BeingWritten;
        return outcome;
    };
    std::string kept_as;
    if (kept == 0) {
        // Nothing to keep: no database at all (a damaged one is only moved aside).
        if (dos_own_file(NotesFileName) == DosOwnRegular) {
            if (!merge_disk_unchanged()) return being_written();
            if (NotesDb.damaged) {
                if (dos_move_aside(NotesFileName, kept_as) != 0) return save_failed(outcome);
                kept_aside(outcome, kept_as);
            } else if (dos_delete(NotesFileName) != 0) {
                return save_failed(outcome);
            }
        }
        close_notes_handle();
        merge_saved(-1, NotesDigest{});
        remember_saved_notes();
        remember_notes_cleared(cleared);
        if (compact) compact_file_table();
        return outcome;
    }
    // The same bytes as the file on disk are not written again: another program that has it
    // open, a Samba client's cache, a sync tool see nothing change.
    NotesDigest bytes;
    const std::uint8_t *piece = nullptr;
    while (std::size_t n = contents.next(piece))
        bytes.add(piece, n);
    contents.restart();
    if (!NotesDb.damaged && merge_disk_holds(bytes)) {
        remember_saved_notes();
        remember_notes_cleared(cleared);
        if (compact) compact_file_table();
        take_baseline();
        return outcome;
    }
    if (!merge_disk_unchanged()) return being_written();
    int handle = -1;
    int result = NotesDb.damaged
                     ? dos_replace_file_keeping_old(NotesFileName, contents, &handle, kept_as)
                     : dos_replace_file(NotesFileName, contents, &handle);
    int cause = errno;
    if (!kept_as.empty()) kept_aside(outcome, kept_as);
    if (result != 0) return save_failed(outcome, cause);
    close_notes_handle();
    Directory.NotesHandle = handle;
    merge_saved(handle, bytes);
    remember_saved_notes();
    remember_notes_cleared(cleared);
    if (compact) compact_file_table();
    take_baseline();
    return outcome;
}

} // namespace

SaveOutcome save_notes(int compact, const MergeDecisions &decisions) {
    SaveOutcome outcome = save_table(compact, decisions);
    if (outcome.saved()) notes_table_saved(); // a table kept apart before is in its file now
    outcome.state_problem = follow_state_problem();
    return outcome;
}

NewNotesCheck check_new_notes() {
    // A copy without the lock deletes nothing of another's (delete_notes_database); it takes
    // the lock when it is free and then looks as the one that holds it does.
    if (NotesDb.read_only && take_lock_now() != 0) return NewNotesCheck::Delete;
    switch (merge_disk_has_new_notes()) {
    case DiskNotes::AsKnown: return NewNotesCheck::Delete;
    case DiskNotes::NewNotes: return NewNotesCheck::AskFirst;
    case DiskNotes::BeingWritten: return NewNotesCheck::BeingWritten;
    case DiskNotes::Unreadable: return NewNotesCheck::Unreadable;
    }
    return NewNotesCheck::Delete;
}

SaveOutcome clear_notes_merged() {
    for (std::size_t i = 0; Files.storage && i < Files.EntryCount; ++i)
        std::memset(Files.note(i), ' ', static_cast<std::size_t>(Files.NoteSize));
    return save_notes(1);
}

void delete_notes_database() {
    if (Directory.NotesHandle > 0) {
        close_notes_handle();
        if (!NotesDb.read_only) dos_delete(NotesFileName); // another program's file stays
    }
    reset_edit_view();
    skip_following_once(); // the notes were deleted on purpose: none comes back from elsewhere
}

} // namespace tvx
