// The merge of a notes database changed on disk with the table, at the save.
//
// Record by record, keyed by the DOS name (the name field, letters without regard to case),
// between what was loaded or last saved (base), what is on disk now (theirs) and the table
// (ours), by the rule of merge_note (store/merge_rule.h).
// A record of a file the table does not list is kept when the other side added or changed it
// (a file made since the listing) and carried by every save until the next load; one they left
// as it was is dropped, as at any save. "< Deleted > " rows are this program's own.
// A clash is put to the caller's question (the full screen asks 1016): Merge takes this side's
// text where both changed; KeepApart keeps both, the file as it is and the table's notes in a
// recovery file. Where nobody can be asked (a signal, a script) the file's text of a clash
// stays, this side's goes to a recovery file, and the rest is merged.
#include "store/notes_merge.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/memory.h"
#include "platform/base/packed_key.h"
#include "platform/base/text_mode.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/dosfs.h"
#include "store/config_block.h"
#include "store/directory_state.h"
#include "store/disk_look.h"
#include "store/file_table.h"
#include "store/merge_rule.h"
#include "store/note_size.h"
#include "store/note_text.h"
#include "store/notes_db.h"
#include "store/notes_recovery.h"

namespace tvx {

namespace {

std::uint64_t mix(std::uint64_t v, std::uint64_t w) {
    v = (v ^ w) * 0x100000001B3ull;
    return v ^ (v >> 29);
}

std::uint64_t word_at(const std::uint8_t *p) {
    std::uint64_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&x, p, 8);
    } else {
        for (int k = 7; k >= 0; --k)
            x = x << 8 | p[k];
    }
    return x;
}

} // namespace

std::uint64_t NotesDigest::sum() const {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (std::uint64_t lane : lanes)
        h = mix(h, lane);
    for (std::size_t k = 0; k < Block; k += 8)
        h = mix(h, word_at(tail.data() + k));
    return mix(h, size);
}

void NotesDigest::add(const std::uint8_t *bytes, std::size_t n) {
    // Four words a step, so that a database of gigabytes is read at the speed of the disk; the
    // blocks are those of the whole run of bytes, wherever a piece ends.
    // The lanes are kept in locals: the bytes might alias them, as far as the compiler knows.
    std::uint64_t a = lanes[0], b = lanes[1], c = lanes[2], d = lanes[3];
    auto block = [&](const std::uint8_t *p) {
        a = mix(a, word_at(p));
        b = mix(b, word_at(p + 8));
        c = mix(c, word_at(p + 16));
        d = mix(d, word_at(p + 24));
    };
    std::size_t at = 0;
    if (const std::size_t held = size % Block; held != 0 && n > 0) {
        at = std::min(n, Block - held);
        std::memcpy(tail.data() + held, bytes, at);
        size += at;
        if (size % Block != 0) return;
        block(tail.data());
        tail.fill(0);
    }
    for (; n - at >= Block; at += Block, size += Block)
        block(bytes + at);
    lanes = {a, b, c, d};
    if (at < n) {
        std::memcpy(tail.data(), bytes + at, n - at);
        size += n - at;
    }
}

namespace {

// A name without regard to letter case; the keys compare by their bytes alone.
using Key = PackedKey;

Key key_of(const std::uint8_t *field) {
    return name_field_key(field, 0);
}

bool is_deleted_row(const std::uint8_t *field) {
    return std::memcmp(field, DeletedNameField, NameFieldSize) == 0;
}

std::uint64_t note_hash(std::string_view text) {
    return merge_digest(text);
}

const std::uint64_t NoNote = no_note_digest();

int sort_order_in_use() {
    return Config ? Config->SortOrder & 0xFF : SortFullName;
}

// One a note of the database: a million of them sit beside the table for as long as it is
// loaded, so each is its key's 12 bytes and its digest, 20 bytes in all.
struct BaseNote {
    std::uint32_t key_words[3] = {}; // the key's high word (two halves) and its low one
    std::uint32_t note_words[2] = {};
    BaseNote() = default;
    BaseNote(const Key &key, std::uint64_t note)
        : key_words{static_cast<std::uint32_t>(key.high >> 32),
                    static_cast<std::uint32_t>(key.high), key.low},
          note_words{static_cast<std::uint32_t>(note >> 32), static_cast<std::uint32_t>(note)} {}
    Key key() const { return {std::uint64_t(key_words[0]) << 32 | key_words[1], key_words[2], 0}; }
    std::uint64_t note() const { return std::uint64_t(note_words[0]) << 32 | note_words[1]; }
};
static_assert(sizeof(BaseNote) == 20);

template <class T> const Key &key_in(const T &entry) {
    return entry.key;
}
Key key_in(const BaseNote &entry) {
    return entry.key();
}

struct CarriedRecord {
    Key key;
    std::array<std::uint8_t, NameFieldSize> field; // as the other side stored it
    std::string note;
};

struct NotesMergeState {
    bool known = false; // stamp and bytes are what is on disk as this program last saw it
    DosFileStamp stamp; // of the file, or one that does not exist
    std::int64_t stamp_taken_ns = 0; // when the stamp was taken
    NotesDigest bytes;               // of its bytes
    bool bytes_known = false;
    std::vector<BaseNote> base; // sorted by key, one per key (of several the last in the file)
    std::vector<CarriedRecord> carried; // sorted by key
    // The file on disk is another program's, merged and not written since: left alone while
    // the table says what it says (header too).
    bool foreign = false;
    int note_size = -1, sort_order = -1;
    DosFileStamp reading; // the file's stamp when the load began to read it
    // The last look that found the file suspicious or missing (store/disk_look.h): what it
    // saw, and since when (clock_now_ms) it has looked so.
    bool looked = false;
    DosFileStamp look_stamp;
    NotesDigest look_bytes;
    std::uint64_t look_since_ms = 0;
};
NotesMergeState Merge;

// Sorts notes by key; of several of one key the last added stays.
template <class T> void keep_last_of_each(std::vector<T> &v) {
    // The records of a database a save wrote come in order of their names already.
    auto less = [](const T &a, const T &b) { return bytes_less(key_in(a), key_in(b)); };
    if (!std::is_sorted(v.begin(), v.end(), less)) std::stable_sort(v.begin(), v.end(), less);
    std::size_t out = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i + 1 < v.size() && same_bytes(key_in(v[i + 1]), key_in(v[i]))) continue;
        if (out != i) v[out] = std::move(v[i]);
        ++out;
    }
    v.resize(out);
}

template <class T> const T *find_key(const std::vector<T> &v, const Key &key) {
    auto it = std::lower_bound(v.begin(), v.end(), key,
                               [](const T &a, const Key &k) { return bytes_less(key_in(a), k); });
    return it != v.end() && same_bytes(key_in(*it), key) ? &*it : nullptr;
}

// The database as it is on disk now: its bytes once, each record's place in them beside its key.
struct TheirNote {
    Key key;
    std::size_t at = 0;       // the record's first byte in Theirs::data
    std::uint16_t length = 0; // of its note, without its trailing blanks
};
struct Theirs {
    DosFileStamp stamp;
    NotesDigest bytes;
    int note_size = -1, sort_order = -1; // of the header, -1 where it has none
    bool damaged = false; // a file that ends inside a record, or without a note length
    std::string data;     // the file's bytes, decoded
    std::vector<TheirNote> notes;

    const std::uint8_t *field(const TheirNote &n) const {
        return reinterpret_cast<const std::uint8_t *>(data.data()) + n.at;
    }
    std::string_view note(const TheirNote &n) const {
        return {data.data() + n.at + NoteOffset, n.length};
    }
};

// The file's bytes are decoded where they are and kept: a large database is held once.
void parse_theirs(std::string raw, Theirs &t) {
    text_decode_in_place(raw);
    t.data = std::move(raw);
    const std::string &data = t.data;
    const auto *p = reinterpret_cast<const std::uint8_t *>(data.data());
    if (data.empty()) return;
    int note_size = p[0];
    t.note_size = note_size;
    if (data.size() > 1) t.sort_order = p[1];
    if (note_size == 0) {
        t.damaged = true;
        return;
    }
    const std::size_t record = static_cast<std::size_t>(note_size) + NoteOffset;
    for (std::size_t at = 2; at < data.size(); at += record) {
        std::size_t have = std::min(record, data.size() - at);
        if (have < record) t.damaged = true;
        if (have < NoteOffset) break; // not even the whole name
        if (is_deleted_row(p + at)) continue;
        const int length = note_length(p + at + NoteOffset, static_cast<int>(have - NoteOffset));
        t.notes.push_back({key_of(p + at), at, static_cast<std::uint16_t>(length)});
    }
    keep_last_of_each(t.notes);
}

enum class Look { Stable, BeingWritten, Missing, Unreadable };

// Whether this look sees what the last suspicious one saw, for long enough: the first look of
// a state starts its time.
bool steady_for(const DosFileStamp &stamp, const NotesDigest &bytes, int ms) {
    const std::uint64_t now = clock_now_ms();
    if (!Merge.looked || !(Merge.look_stamp == stamp) || !(Merge.look_bytes == bytes)) {
        Merge.looked = true;
        Merge.look_stamp = stamp;
        Merge.look_bytes = bytes;
        Merge.look_since_ms = now;
        return false;
    }
    return now - Merge.look_since_ms >= static_cast<std::uint64_t>(ms);
}

// One look at the file now on disk: opened, asked for writers, read whole, closed again (a
// look is one open and close, which the tests watch for). A file that a process holds open for
// writing, or that changes under the read, is being written; a suspicious one (empty, shorter
// than the one known, written in the last moments, ending inside a record) is taken only once
// it has stayed the same (store/disk_look.h). A missing file is missing on the second look.
Look look_at_disk(Theirs &t) {
    t = Theirs{};
    DosOwnFile found = DosOwnMissing;
    int h = dos_open_own(NotesFileName, DosReadOnlyMode, &found);
    if (h < 0) {
        t.stamp = dos_file_stamp(NotesFileName);
        if (t.stamp.exists || found != DosOwnMissing) return Look::Unreadable;
        return steady_for(t.stamp, NotesDigest{}, SteadyMs) ? Look::Missing : Look::BeingWritten;
    }
    const DosWriters writers = dos_probe_writers(h);
    DosFileStamp before = dos_handle_stamp(h);
    std::string raw;
    int r = dos_read_all(h, raw);
    DosFileStamp after = dos_handle_stamp(h);
    if (writers == DosWriters::None) dos_let_go_lease(h);
    dos_close(h);
    if (r != 0) return Look::Unreadable;
    t.stamp = after;
    t.bytes.add(reinterpret_cast<const std::uint8_t *>(raw.data()), raw.size());
    const std::size_t raw_size = raw.size();
    parse_theirs(std::move(raw), t);
    if (writers == DosWriters::Writer) {
        Merge.looked = false;
        return Look::BeingWritten;
    }
    if (!(before == after) || after.size != raw_size) {
        Merge.looked = false;
        return Look::BeingWritten;
    }
    // The file as this program knows it, untouched by any writer, is what it is.
    if (Merge.known && Merge.bytes_known && after == Merge.stamp && t.bytes == Merge.bytes)
        return Look::Stable;
    DosFileStamp contents = after;
    contents.changed_ns = contents.modified_ns; // a writer moves the contents' time
    const std::uint64_t known_size = Merge.known && Merge.bytes_known ? Merge.bytes.size : 0;
    const bool suspicious = raw_size == 0 || raw_size < known_size || t.damaged ||
                            dos_stamp_is_racy(contents, dos_time_now_ns());
    if (!suspicious) return Look::Stable;
    return steady_for(after, t.bytes, writers == DosWriters::None ? SteadyMs : SteadyUnknownMs)
               ? Look::Stable
               : Look::BeingWritten;
}

// A row of the table against base (its note_hash) and theirs: store/merge_rule.h.
using Pick = MergeOutcome;

Pick pick(const std::string &ours, std::uint64_t base, std::uint64_t theirs, bool deleted) {
    return merge_note(base, note_hash(ours), theirs, deleted);
}

void put_note(std::uint8_t *note, std::string_view text) {
    std::memset(note, ' ', static_cast<std::size_t>(Files.NoteSize));
    if (!text.empty()) // an empty view may point nowhere
        std::memcpy(note, text.data(),
                    std::min(text.size(), static_cast<std::size_t>(Files.NoteSize)));
}

// The bytes of a database of the given rows of the table, as a save would write them.
std::string rows_file(const std::vector<std::size_t> &rows) {
    std::string data;
    data += static_cast<char>(Files.NoteSize);
    data += static_cast<char>(sort_order_in_use());
    for (std::size_t i : rows)
        data.append(reinterpret_cast<const char *>(Files.record(i)),
                    static_cast<std::size_t>(Files.RecordSize));
    return text_encode(data);
}

// True when a note of the table, or the header, is not what the file on disk holds.
bool table_differs_from_base() {
    if (Merge.note_size != Files.NoteSize || Merge.sort_order != sort_order_in_use()) return true;
    for (std::size_t i = 0; Files.storage && i < Files.EntryCount; ++i) {
        const std::uint8_t *r = Files.record(i);
        if (is_deleted_row(r)) continue;
        const BaseNote *b = find_key(Merge.base, key_of(r));
        if (note_hash(note_bytes(r + NoteOffset, Files.NoteSize)) != (b ? b->note() : NoNote))
            return true;
    }
    return false;
}

void take_theirs_as_base(const Theirs &t, std::int64_t looked) {
    Merge.foreign = true;
    Merge.note_size = t.note_size;
    Merge.sort_order = t.sort_order;
    Merge.known = true;
    Merge.stamp = t.stamp;
    Merge.stamp_taken_ns = looked;
    Merge.bytes = t.bytes;
    Merge.bytes_known = true;
    Merge.base.clear();
    Merge.base.shrink_to_fit();
    Merge.base.reserve(t.notes.size());
    for (const TheirNote &n : t.notes)
        if (n.length > 0) Merge.base.emplace_back(n.key, note_hash(t.note(n)));
}

} // namespace

namespace {

// A record's note into base, unless it has none: the digest of note_bytes() of the note,
// without making that string.
void base_note(const std::uint8_t *record, int size) {
    if (is_deleted_row(record)) return;
    const std::uint8_t *note = record + NoteOffset;
    if (note_is_blank(note, size)) return;
    Merge.base.emplace_back(key_of(record), merge_digest({reinterpret_cast<const char *>(note),
                                                          static_cast<std::size_t>(size)}));
}

} // namespace

void merge_reread_pause() {
    dos_pause_for_writer();
}

void merge_load_begin() {
    Merge.foreign = false;
    Merge.looked = false;
    Merge.base.clear();
    Merge.carried.clear();
    Merge.bytes = NotesDigest{};
    Merge.reading =
        Directory.NotesHandle > 0 ? dos_handle_stamp(Directory.NotesHandle) : DosFileStamp{};
    Merge.stamp_taken_ns = dos_time_now_ns();
}

void merge_loaded_bytes(const std::uint8_t *bytes, std::size_t n) {
    Merge.bytes.add(bytes, n);
}

void merge_loaded_record(const std::uint8_t *record, int size) {
    // Room for every record the file can hold, taken once: grown by doubling, the notes would
    // take up to twice their room, and three times as they move.
    if (Merge.base.empty() && Merge.reading.size > 2) {
        const std::uint64_t records = (Merge.reading.size - 2) / std::uint64_t(size + NoteOffset);
        if (records > Merge.base.capacity()) {
            Merge.base.shrink_to_fit();
            Merge.base.reserve(static_cast<std::size_t>(records));
        }
    }
    base_note(record, size);
}

bool merge_load_end() {
    keep_last_of_each(Merge.base);
    if (Directory.NotesHandle <= 0) {
        // No file, or one that could not be opened: what is there now is all the other side's.
        Merge.stamp = dos_file_stamp(NotesFileName);
        Merge.known = !Merge.stamp.exists;
        Merge.bytes_known = Merge.known;
        return true;
    }
    DosFileStamp now = dos_handle_stamp(Directory.NotesHandle);
    Merge.known = now.exists;
    Merge.stamp = now;
    Merge.bytes_known = Merge.bytes.size == now.size; // read to its end
    return now == Merge.reading;
}

bool merge_loaded_just_written() {
    // Its contents' time alone: a writer moves it with every write.
    DosFileStamp contents = Merge.stamp;
    contents.changed_ns = contents.modified_ns;
    return dos_stamp_is_racy(contents, Merge.stamp_taken_ns);
}

namespace {

// The table's names in order, "< Deleted > " rows left out.
std::vector<Key> listed_keys() {
    std::vector<Key> listed;
    for (std::size_t i = 0; Files.storage && i < Files.EntryCount; ++i)
        if (!is_deleted_row(Files.record(i))) listed.push_back(key_of(Files.record(i)));
    std::sort(listed.begin(), listed.end(), bytes_less);
    return listed;
}

} // namespace

namespace {

// The clashes answered, by key, for a search per clash.
struct Decided {
    Key key;
    std::uint64_t ours, theirs;
};

std::vector<Decided> decided_by_key(const std::vector<MergeClash> &answered) {
    std::vector<Decided> v;
    v.reserve(answered.size());
    for (const MergeClash &c : answered)
        v.push_back({key_of(c.field.data()), c.ours, c.theirs});
    std::sort(v.begin(), v.end(), [](const Decided &a, const Decided &b) {
        return bytes_less(a.key, b.key) ||
               (same_bytes(a.key, b.key) &&
                (a.ours < b.ours || (a.ours == b.ours && a.theirs < b.theirs)));
    });
    return v;
}

// Whether the clash of that key, with these two texts, was answered.
bool is_decided(const std::vector<Decided> &decided, const Key &key, const MergeClash &c) {
    auto it = std::lower_bound(decided.begin(), decided.end(), key,
                               [](const Decided &d, const Key &k) { return bytes_less(d.key, k); });
    for (; it != decided.end() && same_bytes(it->key, key); ++it)
        if (it->ours == c.ours && it->theirs == c.theirs) return true;
    return false;
}

} // namespace

MergeResult merge_with_disk(bool &damaged, const MergeDecisions &decisions, MergeReport &report) {
    // A carried record whose name the table has taken since (a copy, a rename) is the table's.
    if (!Merge.carried.empty()) {
        std::vector<Key> listed = listed_keys();
        std::erase_if(Merge.carried, [&](const CarriedRecord &c) {
            return std::binary_search(listed.begin(), listed.end(), c.key, bytes_less);
        });
    }
    // The same stamp says the same file, unless it was taken so soon after a write that another
    // write could hide in the same step of the file times: then the bytes say it.
    const std::int64_t looked = dos_time_now_ns();
    const MergeResult as_it_is =
        Merge.foreign && !table_differs_from_base() ? MergeResult::Settled : MergeResult::Save;
    // A file the load could not read in full is kept aside whole by the save, unless another
    // one has taken its place since: there is nothing to merge it with.
    const bool same = Merge.known && dos_file_stamp(NotesFileName) == Merge.stamp;
    if (same && (damaged || !dos_stamp_is_racy(Merge.stamp, Merge.stamp_taken_ns))) return as_it_is;
    Theirs t;
    switch (look_at_disk(t)) {
    case Look::Unreadable:
        // A file that was already unreadable at the load is kept aside by the save.
        return damaged ? MergeResult::Save : MergeResult::Failed;
    case Look::BeingWritten: return MergeResult::BeingWritten;
    case Look::Stable:
    case Look::Missing: break;
    }
    Merge.looked = false;
    if (Merge.known && Merge.bytes_known && t.stamp.exists == Merge.stamp.exists &&
        t.bytes == Merge.bytes) {
        Merge.stamp = t.stamp; // touched, or written again as it was
        Merge.stamp_taken_ns = looked;
        return as_it_is;
    }
    // Every byte of a longer note is kept: the table takes the file's larger note size, as Note
    // Size would lay it out (padded, never cut).
    if (const int size = merged_note_size(Files.NoteSize, t.note_size); size != Files.NoteSize) {
        // Without memory for it nothing is written over their file.
        if (relayout_notes(size) == Relayout::NoMemory)
            return keep_table_apart(KeptBecause::Changed, report.kept_in) == 0
                       ? MergeResult::KeptApart
                       : MergeResult::Failed;
        if (Config) Config->NoteSize = static_cast<std::int16_t>(Files.NoteSize);
        report.list_changed = true;
    }
    // What could not be read in full at the load is gone from the disk now; the file there is
    // kept aside only when it cannot be read in full itself.
    const bool deleted = Merge.stamp.exists && !t.stamp.exists;

    // Ours, row by row; then the records of files the table does not list.
    std::vector<Pick> picks(Files.storage ? Files.EntryCount : 0, Pick::Ours);
    std::vector<const TheirNote *> their_of(picks.size(), nullptr);
    std::vector<std::size_t> open_clashes;
    std::vector<MergeClash> asked;
    const std::vector<Decided> decided = decided_by_key(decisions.ours);
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const std::uint8_t *r = Files.record(i);
        if (is_deleted_row(r)) continue;
        Key key = key_of(r);
        const BaseNote *b = find_key(Merge.base, key);
        their_of[i] = find_key(t.notes, key);
        const std::string ours = note_bytes(r + NoteOffset, Files.NoteSize);
        const std::uint64_t theirs = their_of[i] ? note_hash(t.note(*their_of[i])) : NoNote;
        picks[i] = pick(ours, b ? b->note() : NoNote, theirs, deleted);
        if (picks[i] != Pick::Clash) continue;
        MergeClash c;
        std::memcpy(c.field.data(), r, NameFieldSize);
        c.ours = note_hash(ours);
        c.theirs = theirs;
        if (is_decided(decided, key, c)) {
            picks[i] = Pick::Ours;
            continue;
        }
        open_clashes.push_back(i);
        asked.push_back(c);
    }
    // An open clash is the caller's to ask about: nothing is taken from this look, the next
    // save looks again.
    if (!open_clashes.empty() && decisions.can_ask) {
        report.clashes = std::move(asked);
        return MergeResult::Clash;
    }
    const std::vector<Key> listed = listed_keys();
    std::vector<CarriedRecord> carried;
    for (const TheirNote &n : t.notes) {
        if (n.length == 0 || std::binary_search(listed.begin(), listed.end(), n.key, bytes_less))
            continue;
        const BaseNote *b = find_key(Merge.base, n.key);
        if (find_key(Merge.carried, n.key) || !b || b->note() != note_hash(t.note(n))) {
            CarriedRecord c{n.key, {}, std::string(t.note(n))};
            std::memcpy(c.field.data(), t.field(n), NameFieldSize);
            carried.push_back(std::move(c));
        }
    }
    if (!open_clashes.empty()) {
        // Nobody to ask: the file's text stays, this side's goes where it can be found.
        std::string kept = rows_file(open_clashes);
        if (keep_notes_apart(reinterpret_cast<const std::uint8_t *>(kept.data()), kept.size(),
                             KeptBecause::Clashes, report.kept_in) != 0)
            return MergeResult::Failed;
        for (std::size_t i : open_clashes)
            picks[i] = Pick::Theirs;
    }
    // Where every note merged is the file's own, the file already says it all: it is left as
    // the other side wrote it (a Quit with nothing typed writes nothing).
    bool ours_kept = t.note_size != Files.NoteSize || t.sort_order != sort_order_in_use();
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const std::string_view theirs = their_of[i] ? t.note(*their_of[i]) : std::string_view();
        if (picks[i] == Pick::Theirs) {
            // Their text shown in the list too: a save from the editor has it redrawn.
            if (note_bytes(Files.note(i), Files.NoteSize) != theirs) report.list_changed = true;
            put_note(Files.note(i), theirs);
        } else if (!is_deleted_row(Files.record(i)) &&
                   note_bytes(Files.note(i), Files.NoteSize) != theirs)
            ours_kept = true;
    }
    damaged = t.damaged;
    Merge.carried = std::move(carried);
    take_theirs_as_base(t, looked);
    return ours_kept ? MergeResult::Save : MergeResult::Settled;
}

bool merge_disk_unchanged() {
    int h = dos_open_own(NotesFileName, DosReadOnlyMode);
    // Nothing that opens: as the merge saw it when it saw none (what cannot be opened is not
    // replaced either).
    if (h < 0) return dos_file_stamp(NotesFileName).exists == Merge.stamp.exists;
    const DosWriters writers = dos_probe_writers(h);
    const DosFileStamp now = dos_handle_stamp(h);
    if (writers == DosWriters::None) dos_let_go_lease(h);
    dos_close(h);
    return writers != DosWriters::Writer && (!Merge.known || now == Merge.stamp);
}

DiskNotes merge_disk_has_new_notes() {
    const bool same = Merge.known && dos_file_stamp(NotesFileName) == Merge.stamp;
    if (same && !dos_stamp_is_racy(Merge.stamp, Merge.stamp_taken_ns)) return DiskNotes::AsKnown;
    Theirs t;
    switch (look_at_disk(t)) {
    case Look::Unreadable: return DiskNotes::Unreadable;
    case Look::BeingWritten: return DiskNotes::BeingWritten;
    case Look::Stable:
    case Look::Missing: break;
    }
    Merge.looked = false;
    for (const TheirNote &n : t.notes) {
        if (n.length == 0) continue;
        const BaseNote *b = find_key(Merge.base, n.key);
        const CarriedRecord *c = find_key(Merge.carried, n.key);
        const std::uint64_t theirs = note_hash(t.note(n));
        if ((!b || b->note() != theirs) && (!c || note_hash(c->note) != theirs))
            return DiskNotes::NewNotes;
    }
    return DiskNotes::AsKnown;
}

bool merge_disk_holds(const NotesDigest &bytes) {
    return Merge.known && Merge.bytes_known && Merge.stamp.exists && Merge.bytes == bytes &&
           dos_file_stamp(NotesFileName) == Merge.stamp;
}

void merge_saved(int handle, const NotesDigest &bytes) {
    Merge.looked = false;
    Merge.known = true;
    Merge.bytes_known = true;
    Merge.foreign = false;
    Merge.base.clear();
    Merge.base.shrink_to_fit();
    Merge.stamp_taken_ns = dos_time_now_ns();
    if (handle <= 0) {
        Merge.stamp = dos_file_stamp(NotesFileName);
        Merge.bytes = NotesDigest{};
        return;
    }
    Merge.stamp = dos_handle_stamp(handle);
    Merge.bytes = bytes;
    std::size_t notes = Merge.carried.size();
    for (std::size_t i = 0; Files.storage && i < Files.EntryCount; ++i)
        notes += !note_is_blank(Files.note(i), Files.NoteSize);
    Merge.base.reserve(notes);
    for (std::size_t i = 0; Files.storage && i < Files.EntryCount; ++i)
        base_note(Files.record(i), Files.NoteSize);
    for (const CarriedRecord &c : Merge.carried)
        Merge.base.emplace_back(key_of(c.field.data()), note_hash(c.note));
    keep_last_of_each(Merge.base);
}

std::size_t merge_carried_count() {
    return Merge.carried.size();
}

void merge_carried_record(std::size_t i, std::uint8_t *out) {
    const CarriedRecord &c = Merge.carried[i];
    std::memcpy(out, c.field.data(), NameFieldSize);
    out[NameFieldSize] = 0;
    put_note(out + NoteOffset, c.note);
}

bool merge_base_had_note(const std::uint8_t *record) {
    return !is_deleted_row(record) && find_key(Merge.base, key_of(record)) != nullptr;
}

void notes_merge_reset() {
    Merge = NotesMergeState{};
}

} // namespace tvx
