// Notes that follow their files: the identity index and the lost-and-found of the user's state
// database (platform/state/state_db.h), looked up at a load and brought up to date at a save.
//
// At a load, each listed file shows the note choose_note (store/follow_rules.h) gives it: the
// note by its name, or its own note found by its identity (a pending note at its own path, the
// note of a name here the index saw it under, of a path elsewhere that no longer holds it, or
// of the lost-and-found), or none. What it shows is recorded at once (its identity and note,
// pending until its directory's database holds it), so a directory only listed follows as well
// as one saved, and a note taken from the lost-and-found leaves it. A pending note of a name the
// directory no longer has is shown on its file or goes to the lost-and-found, so that nothing
// keeps the directory's loads from the digest's short cut for long.
//
// At a save, before the database is replaced: a noted file gone since the load (renamed or
// moved meanwhile) takes its note along by identity (a pending note at its new path), and the
// note of each record the save drops is placed (it went with its file) or kept in the
// lost-and-found; only then is the database written. After it, the index learns the saved
// notes. Where the state database cannot be used, nothing is dropped: the records of gone
// files stay in TAMRO###.DB, and the problem is said once a run.
#include "store/notes_follow.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/base/text_mode.h"
#include "platform/fs/dos_disks.h"
#include "platform/fs/dos_handles.h"
#include "platform/fs/dos_listing.h"
#include "platform/fs/dos_lock.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/file_identity.h"
#include "platform/state/state_db.h"
#include "platform/state/state_files.h"
#include "store/config_block.h"
#include "store/file_table.h"
#include "store/follow_rules.h"
#include "store/merge_rule.h"
#include "store/note_text.h"
#include "store/notes_db.h"

namespace tvx {

namespace {

constexpr std::size_t MostUnmatchedBytes = std::size_t(256) << 20;
// The index's cap is looked at after a load that recorded at least this many files.
constexpr std::size_t CapCheckEvery = 10'000;

std::string field_key(const std::uint8_t *field) {
    return std::string(reinterpret_cast<const char *>(field), NameFieldSize);
}

struct UnmatchedRecord {
    std::uint8_t field[NameFieldSize];
    std::string note;
    std::string host_name; // the file the index last saw under it, where it knows one
};

struct NotesFollowState {
    std::vector<UnmatchedRecord> unmatched; // of the last load, until the next save
    std::size_t unmatched_bytes = 0;
    std::size_t followed = 0, cut = 0; // at the last load
    bool skip_once = false;
    bool keep_in_database = false;   // the save keeps the unmatched records: nowhere else to go
    std::int64_t listed_changed = 0; // the directory's change stamp at the load
    std::string listed_directory;
    bool matters = false; // notes were at stake: a state that cannot be used is said
    std::vector<std::string> carried_away; // names whose notes a save sent along by identity
};
NotesFollowState Follow;

// What the index holds of the listed directory since the last load or save, so that a save
// writes only the records that changed: the listing's part of the digest, each record's hash
// of its name field and of its whole bytes (in the table's order), the names the index has
// here that were not listed (dropped at the save), and whether any entry here is pending.
struct IndexSnapshot {
    bool valid = false;
    std::string directory;
    std::uint64_t listing_sum = 0;
    std::uint64_t records_sum = 0; // records_sum() of the table then
    int record_size = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> records; // (name field, record)
    std::vector<std::string> gone;
    std::vector<std::string> pending; // listed names whose entry is pending
};
IndexSnapshot Snapshot;

bool is_deleted_field(const std::uint8_t *field) {
    return std::memcmp(field, DeletedNameField, NameFieldSize) == 0;
}

bool record_has_note(std::size_t i) {
    return !note_is_blank(Files.note(i), Files.NoteSize);
}

bool is_own_file(const char *dos_name) {
    return std::strncmp(dos_name, "TAMRO###.", 9) == 0;
}

FollowFile seen_of(const StateEntry &e) {
    return {{e.device, e.inode}, e.born};
}

bool holds(const StateEntry &e, const FollowFile &file, std::uint64_t) {
    FileIdentity there;
    std::int64_t born = 0;
    return path_identity_and_birth(e.path(), there, born) && there.inode == file.id.inode &&
           volume_of(e.directory, there.device) == file.id.device && same_birth(born, file.born);
}

// A name field as a key of its own (no string made of it).
struct FieldKey {
    std::array<std::uint8_t, NameFieldSize> bytes;
    explicit FieldKey(const std::uint8_t *field) {
        std::memcpy(bytes.data(), field, NameFieldSize);
    }
    bool operator==(const FieldKey &) const = default;
};
struct FieldHash {
    std::size_t operator()(const FieldKey &k) const {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, k.bytes.data(), std::min<std::size_t>(8, NameFieldSize));
        if (NameFieldSize > 8) std::memcpy(&b, k.bytes.data() + 8, NameFieldSize - 8);
        return static_cast<std::size_t>((a * 0x9E3779B97F4A7C15ULL) ^ (b + (a >> 31)));
    }
};

// The table's records by name field.
class RecordsByName {
  public:
    RecordsByName() {
        order_.resize(Files.storage ? Files.EntryCount : 0);
        for (std::size_t i = 0; i < order_.size(); ++i)
            order_[i] = static_cast<std::uint32_t>(i);
        auto by_field = [](std::uint32_t a, std::uint32_t b) {
            return std::memcmp(Files.record(a), Files.record(b), NameFieldSize) < 0;
        };
        if (!std::is_sorted(order_.begin(), order_.end(), by_field))
            std::sort(order_.begin(), order_.end(), by_field);
    }
    long find(const std::uint8_t *field) const {
        auto at = std::lower_bound(order_.begin(), order_.end(), field,
                                   [](std::uint32_t r, const std::uint8_t *f) {
                                       return std::memcmp(Files.record(r), f, NameFieldSize) < 0;
                                   });
        if (at == order_.end() || std::memcmp(Files.record(*at), field, NameFieldSize) != 0)
            return -1;
        return static_cast<long>(*at);
    }
    long find(const char *dos_name) const {
        std::uint8_t field[NameFieldSize];
        make_name_field(dos_name, field);
        return find(field);
    }

  private:
    std::vector<std::uint32_t> order_;
};

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}
// Eight bytes at a time: a load hashes every record and every listed name.
std::uint64_t hash_bytes(const void *p, std::size_t n, std::uint64_t h = 1469598103934665603ULL) {
    constexpr std::uint64_t K = 0x9E3779B97F4A7C15ULL;
    const auto *b = static_cast<const unsigned char *>(p);
    std::uint64_t w;
    for (; n >= 8; b += 8, n -= 8) {
        std::memcpy(&w, b, 8);
        h = (h ^ w) * K;
        h ^= h >> 29;
    }
    w = 0;
    std::memcpy(&w, b, n);
    h = (h ^ w ^ (static_cast<std::uint64_t>(n) << 56)) * K;
    return h ^ (h >> 29);
}

// The listed files as the listing holds them (ListingSpan: nothing is copied), their device the
// file system's id; file k here is file k of the listing, the program's own files marked.
class HereListing {
  public:
    explicit HereListing(const std::string &here) {
        if (span_.size()) volume_ = volume_of(here, span_.device());
        for (std::size_t k = 0; k < span_.size(); ++k) {
            // Only a name spelt so has one of the program's own DOS names.
            if (strncasecmp(span_.host_name(k), "TAMRO###.", 9) != 0) continue;
            char dos[DosNameSize];
            span_.dos_name(k, dos);
            if (is_own_file(dos)) own_.push_back(k);
        }
    }
    std::size_t size() const { return span_.size(); }
    bool empty() const { return span_.size() == own_.size(); }
    bool own(std::size_t k) const { return std::binary_search(own_.begin(), own_.end(), k); }
    std::string_view host(std::size_t k) const { return span_.host_name(k); }
    FileIdentity id(std::size_t k) const { return {volume_, span_.inode(k)}; }
    std::uint64_t volume() const { return volume_; }
    // Its birth time: the listing's, else asked of the file.
    std::int64_t born(std::size_t k) const {
        const std::int64_t born = span_.born(k);
        return born >= 0 ? born : birth_time(span_.host_name(k));
    }
    void dos_name(std::size_t k, char out[DosNameSize]) const { span_.dos_name(k, out); }
    // The files but the program's own in the byte order of their host names.
    std::vector<std::uint32_t> in_host_order() const {
        std::vector<std::uint32_t> order(span_.size());
        if (!span_.in_host_order(order.data())) {
            // No memory for the listing's sort: one in place.
            for (std::size_t k = 0; k < order.size(); ++k)
                order[k] = static_cast<std::uint32_t>(k);
            std::sort(order.begin(), order.end(),
                      [&](std::uint32_t a, std::uint32_t b) { return host(a) < host(b); });
        }
        std::erase_if(order, [&](std::uint32_t k) { return own(k); });
        return order;
    }

  private:
    ListingSpan span_;
    std::uint64_t volume_ = 0;
    std::vector<std::size_t> own_; // in order
};

// What the directory is as a whole, for the index: its listed files' names and inodes and its
// records' notes, each summed in, so no order and no join is needed. Never 0.
std::uint64_t listing_sum(const HereListing &listed) {
    std::uint64_t sum = 0;
    for (std::size_t k = 0; k < listed.size(); ++k) {
        if (listed.own(k)) continue;
        const std::string_view name = listed.host(k);
        sum += mix(hash_bytes(name.data(), name.size(), listed.id(k).inode));
    }
    return sum;
}
std::uint64_t record_hash(std::size_t i) {
    return mix(hash_bytes(Files.record(i), static_cast<std::size_t>(Files.RecordSize)));
}
std::uint64_t field_hash(std::size_t i) {
    return hash_bytes(Files.record(i), NameFieldSize);
}
std::uint64_t digest_of(std::uint64_t listing, std::uint64_t records) {
    return listing + records ? listing + records : 1;
}
std::uint64_t records_sum() {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; Files.storage && i < Files.EntryCount; ++i)
        if (record_has_note(i)) sum += record_hash(i);
    return sum;
}
// The database's records that named no listed file at the load (they wait for the next save).
std::uint64_t unmatched_sum(const std::vector<UnmatchedRecord> &unmatched) {
    std::uint64_t sum = 0;
    for (const UnmatchedRecord &u : unmatched)
        sum += mix(hash_bytes(u.note.data(), u.note.size(), hash_bytes(u.field, NameFieldSize)));
    return sum;
}

// Whether the listing shows a file of that host name. by_host: the listed files in the byte
// order of their names (HereListing::in_host_order).
bool listed_name(const HereListing &listed, const std::vector<std::uint32_t> &by_host,
                 std::string_view name) {
    auto at =
        std::lower_bound(by_host.begin(), by_host.end(), name,
                         [&](std::uint32_t k, std::string_view n) { return listed.host(k) < n; });
    return at != by_host.end() && listed.host(*at) == name;
}

// The names of the index's entries here (not pending) that the listing does not show: what a
// save lets go. by_host: the listed files in the byte order of their names.
std::vector<std::string> not_listed(const std::vector<StateEntry> &entries,
                                    const HereListing &listed,
                                    const std::vector<std::uint32_t> &by_host) {
    std::vector<std::string> gone;
    for (const StateEntry &e : entries)
        if (!e.pending && !listed_name(listed, by_host, e.name)) gone.push_back(e.name);
    return gone;
}

// The snapshot of the table as the index now holds it (after a load's or a save's records).
void take_snapshot(const std::string &here, std::uint64_t listing, std::vector<std::string> gone,
                   std::vector<std::string> pending) {
    Snapshot.valid = Files.storage != nullptr;
    Snapshot.directory = here;
    Snapshot.listing_sum = listing;
    Snapshot.record_size = Files.RecordSize;
    Snapshot.records.resize(Files.storage ? Files.EntryCount : 0);
    Snapshot.records_sum = 0;
    for (std::size_t i = 0; i < Snapshot.records.size(); ++i) {
        Snapshot.records[i] = {field_hash(i), record_hash(i)};
        if (record_has_note(i)) Snapshot.records_sum += Snapshot.records[i].second;
    }
    Snapshot.gone = std::move(gone);
    Snapshot.pending = std::move(pending);
}

// The records changed since the snapshot (a new note, a note changed or cleared): true and
// their places, or false when the snapshot cannot tell (another directory, a record gone from
// the table, a name field twice), and the whole index range must be looked at. n log n.
bool changed_since_snapshot(const std::string &here, std::vector<std::size_t> &changed) {
    changed.clear();
    if (!Snapshot.valid || Snapshot.directory != here || !Files.storage ||
        Snapshot.record_size != Files.RecordSize)
        return false;
    const std::size_t n = Files.EntryCount;
    // The table in the same order as at the snapshot: compared place by place.
    bool same_order = n == Snapshot.records.size();
    for (std::size_t i = 0; same_order && i < n; ++i)
        same_order = Snapshot.records[i].first == field_hash(i);
    if (same_order) {
        for (std::size_t i = 0; i < n; ++i)
            if (Snapshot.records[i].second != record_hash(i) && !is_deleted_field(Files.record(i)))
                changed.push_back(i);
        return true;
    }
    // Sorted or grown since: by name field. Every name the snapshot had must still be there.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> before = Snapshot.records;
    std::sort(before.begin(), before.end());
    for (std::size_t i = 1; i < before.size(); ++i)
        if (before[i].first == before[i - 1].first) return false;
    std::size_t found = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t f = field_hash(i);
        auto at = std::lower_bound(before.begin(), before.end(), std::pair(f, std::uint64_t(0)));
        if (at != before.end() && at->first == f) {
            ++found;
            if (at->second == record_hash(i) || is_deleted_field(Files.record(i))) continue;
        } else if (!record_has_note(i)) {
            continue;
        }
        changed.push_back(i);
    }
    return found == before.size();
}

std::string here_directory() {
    std::string here;
    return dos_get_current_directory(here) == 0 ? here : "";
}

// The listed files, their device the file system's id.
HereListing listed_here(const std::string &here) {
    return HereListing(here);
}

// A pending entry of a name its directory no longer has: its note is shown on its file (here
// under another name, shown_here, or at an entry elsewhere that holds the file), or it goes to
// the lost-and-found, where the file (by its identity) or a new file of the name finds it.
// Either way the entry waits no more. In the caller's transaction; false where it failed.
bool settle_waiting_entry(const StateEntry &e, bool shown_here) {
    bool placed = shown_here;
    if (!placed && e.inode) {
        std::vector<StateEntry> same;
        state_db_files_with_identity(e.device, e.inode, same);
        for (const StateEntry &x : same)
            placed =
                placed || (x.directory != e.directory && (x.note == e.note || x.note.empty()) &&
                           holds(x, seen_of(x), e.device));
    }
    if (!placed && !e.note.empty()) {
        StateEntry l = e;
        l.pending = false;
        l.id = 0;
        l.time = wall_clock_seconds();
        if (state_db_put_lost(l) != 0) return false;
    }
    return state_db_delete_file(e.directory, e.name) == 0;
}

// Where the state cannot be used: whether notes are at stake (any note of the table, a record
// of a gone file), and so the problem is said.
void note_what_matters() {
    for (std::size_t i = 0; Files.storage && i < Files.EntryCount && !Follow.matters; ++i)
        Follow.matters = record_has_note(i);
    Follow.matters = Follow.matters || !Follow.unmatched.empty();
}

void set_note(std::size_t i, const std::string &note) {
    set_record_note(i, note.substr(0, static_cast<std::size_t>(Files.NoteSize)));
}

} // namespace

void begin_matching_notes() {
    Follow.unmatched.clear();
    Follow.unmatched_bytes = 0;
    Follow.followed = Follow.cut = 0;
    Follow.keep_in_database = false;
}

void keep_unmatched_record(const std::uint8_t *name_field, const std::uint8_t *note, int size) {
    if (is_deleted_field(name_field) || note_is_blank(note, size)) return;
    if (Follow.unmatched_bytes > MostUnmatchedBytes) return;
    Follow.unmatched_bytes += NameFieldSize + static_cast<std::size_t>(size);
    UnmatchedRecord r;
    std::memcpy(r.field, name_field, NameFieldSize);
    r.note = note_bytes(note, size);
    Follow.unmatched.push_back(std::move(r));
}

std::size_t follow_moved_notes() {
    // The listing's birth times are done with when the load is.
    struct BirthsDone {
        ~BirthsDone() { dos_listing_births_done(); }
    } births_done;
    Follow.followed = Follow.cut = 0;
    Follow.listed_directory = here_directory();
    Follow.listed_changed = directory_changed(Follow.listed_directory);
    Snapshot.valid = false;
    if (Follow.skip_once) {
        Follow.skip_once = false;
        return 0;
    }
    if (Files.EntryCount == 0 || !Files.storage || Follow.listed_directory.empty()) return 0;
    if (state_db_check() != 0) {
        note_what_matters();
        return 0;
    }
    const std::string &here = Follow.listed_directory;
    const HereListing listed = listed_here(here);
    const std::uint64_t listing = listing_sum(listed);
    // The records of gone files count in: a load that left them as they were looks again only
    // when one of them, the listing or a note changed.
    const std::uint64_t digest =
        digest_of(listing, records_sum() + unmatched_sum(Follow.unmatched));
    // Nothing listed or noted here changed since the index last recorded it, and nothing waits.
    if (digest == state_db_digest(here)) {
        take_snapshot(here, listing, {}, {});
        // The index's entries of the gone files are not known here: the save looks at the
        // whole range, and lets them go once their notes are placed.
        if (!Follow.unmatched.empty()) Snapshot.valid = false;
        return 0;
    }

    std::vector<StateEntry> entries;
    entries.reserve(listed.size()); // taken only as far as the index holds them
    state_db_files_in(here, entries);
    // The entries in the byte order of their names, as the listed files in by_host: each
    // file's own entry (self_of) found in one pass over both.
    auto by_name_order = [](const StateEntry &a, const StateEntry &b) { return a.name < b.name; };
    if (!std::is_sorted(entries.begin(), entries.end(), by_name_order))
        std::sort(entries.begin(), entries.end(), by_name_order);
    const std::vector<std::uint32_t> by_host = listed.in_host_order();
    std::vector<const StateEntry *> self_of(listed.size(), nullptr);
    for (std::size_t j = 0, at = 0; j < by_host.size() && at < entries.size(); ++j) {
        const std::string_view host = listed.host(by_host[j]);
        while (at < entries.size() && entries[at].name < host)
            ++at;
        if (at < entries.size() && entries[at].name == host) self_of[by_host[j]] = &entries[at];
    }
    auto has_entry = [&](const std::string &name) {
        auto at =
            std::lower_bound(entries.begin(), entries.end(), name,
                             [](const StateEntry &e, const std::string &n) { return e.name < n; });
        return at != entries.end() && at->name == name;
    };
    std::unordered_map<FieldKey, const StateEntry *, FieldHash> by_field;
    by_field.reserve(entries.size());
    for (const StateEntry &e : entries) {
        // The database's record of a name field stands for the file last saved under it: an
        // entry pending (not saved yet) only where none other is.
        auto &f = by_field[FieldKey(e.field)];
        if (!f || (f->pending && !e.pending) || (f->pending == e.pending && e.time >= f->time))
            f = &e;
    }
    // The listed file of an identity: every file of a directory is on its volume, looked up
    // by inode (sorted at the first look-up: a load where nothing moved makes none).
    std::vector<std::pair<std::uint64_t, std::uint32_t>> by_inode;
    auto listed_with = [&](const FileIdentity &id) -> long {
        if (id.device != listed.volume()) return -1;
        if (by_inode.empty()) {
            by_inode.reserve(listed.size());
            for (std::size_t k = 0; k < listed.size(); ++k)
                if (!listed.own(k))
                    by_inode.emplace_back(listed.id(k).inode, static_cast<std::uint32_t>(k));
            std::sort(by_inode.begin(), by_inode.end());
        }
        auto at = std::lower_bound(by_inode.begin(), by_inode.end(), std::pair(id.inode, 0u));
        return at != by_inode.end() && at->first == id.inode ? static_cast<long>(at->second) : -1;
    };
    std::map<std::string, const UnmatchedRecord *> unmatched_by_field;
    for (const UnmatchedRecord &u : Follow.unmatched)
        unmatched_by_field[field_key(u.field)] = &u;

    RecordsByName records;
    // Each file's record by its name. Until the decisions are applied the records hold the
    // notes as the database gave them, before any moves.
    std::vector<long> record_of(listed.size(), -1);
    for (std::size_t k = 0; k < listed.size(); ++k) {
        if (listed.own(k)) continue;
        char dos[DosNameSize];
        listed.dos_name(k, dos);
        record_of[k] = records.find(dos);
    }
    auto name_note_of = [&](std::size_t k) {
        return record_of[k] < 0
                   ? std::string()
                   : note_bytes(Files.note(static_cast<std::size_t>(record_of[k])), Files.NoteSize);
    };
    auto born_of = [&](std::size_t k) { return listed.born(k); };
    // Whether the file an entry saw is listed here: its inode listed, and born when it was
    // (a freed inode is soon given to a new file, of any name).
    auto listed_file_seen = [&](const StateEntry &e) {
        const long j = listed_with({e.device, e.inode});
        if (j < 0) return false;
        const auto k = static_cast<std::size_t>(j);
        return saw_file(seen_of(e), {listed.id(k), e.born ? born_of(k) : 0});
    };

    // What each file shows: its name's note, unless changed (note: the note it takes).
    struct Decision {
        std::string note;
        bool changed = false;
        std::int64_t lost_taken = 0;
    };
    std::vector<Decision> decided(listed.size());
    // An index and a lost-and-found that know nothing cost no look-up a file.
    const bool nothing_known = !state_db_any("files") && !state_db_any("lost");
    std::set<std::int64_t> lost_taken;
    std::vector<StateEntry> pending_elsewhere;
    std::vector<UnmatchedRecord> displaced;
    for (std::size_t k = 0; k < listed.size(); ++k) {
        if (record_of[k] < 0) continue;
        const FileIdentity id = listed.id(k);
        const std::string_view host = listed.host(k);
        std::uint8_t field[NameFieldSize];
        std::memcpy(field, Files.record(static_cast<std::size_t>(record_of[k])), NameFieldSize);
        auto uf = by_field.find(FieldKey(field));
        const StateEntry *under = uf == by_field.end() ? nullptr : uf->second;
        const StateEntry *self = self_of[k];
        const bool name_note = record_has_note(static_cast<std::size_t>(record_of[k]));
        FollowFile file{id, 0};
        auto sees = [&](const StateEntry *e) {
            if (!e || !(e->device == id.device && e->inode == id.inode)) return false;
            if (e->born) file.born = born_of(k);
            return saw_file(seen_of(*e), file);
        };
        // Known as it is, or the index saw no other file under its name (choose_note keeps the
        // name's note then): nothing to look up.
        const bool under_is_this = !under || !(under->inode) || sees(under);
        if (name_note && under_is_this && !(self && self->pending && sees(self))) continue;
        if (!name_note && self && sees(self) && !self->pending &&
            std::memcmp(self->field, field, NameFieldSize) == 0)
            continue;
        if (!name_note && nothing_known) continue;
        file.born = born_of(k);
        // Its own note, by identity.
        std::optional<std::string> own;
        std::int64_t from_lost = 0;
        if (self && sees(self) && self->pending) {
            own = self->note;
        } else if (self && sees(self) && std::memcmp(self->field, field, NameFieldSize) != 0) {
            // Its DOS name changed (another name took the one it had): the record of its old
            // DOS name is its own.
            auto u = unmatched_by_field.find(field_key(self->field));
            if (u != unmatched_by_field.end())
                own = u->second->note;
            else if (long r = records.find(self->field); r >= 0)
                own = note_bytes(Files.note(static_cast<std::size_t>(r)), Files.NoteSize);
        }
        if (!own) {
            std::vector<StateEntry> same;
            state_db_files_with_identity(id.device, id.inode, same);
            std::vector<FollowSighting> sightings;
            sightings.reserve(same.size());
            for (const StateEntry &e : same)
                sightings.push_back({seen_of(e), e.time, e.directory == here && e.name == host});
            auto from = moved_from(sightings, file, [&](std::size_t i) {
                const StateEntry &e = same[i];
                if (e.directory == here)
                    return has_entry(e.name) && listed_with(id) >= 0 &&
                           listed.host(static_cast<std::size_t>(listed_with(id))) == e.name;
                return holds(e, file, id.device);
            });
            if (from) {
                const StateEntry &e = same[*from];
                std::string note = e.note;
                if (e.directory == here) {
                    // The database's note under the name it had here, if it still has one.
                    if (long r = records.find(e.field); r >= 0 && !e.pending) {
                        note = note_bytes(Files.note(static_cast<std::size_t>(r)), Files.NoteSize);
                    } else if (auto u = unmatched_by_field.find(field_key(e.field));
                               u != unmatched_by_field.end() && !e.pending) {
                        note = u->second->note;
                    }
                }
                own = note;
            }
        }
        if (!own) {
            std::vector<StateEntry> lost;
            state_db_lost_with_identity(id.device, id.inode, lost);
            std::vector<FollowFile> seen;
            seen.reserve(lost.size());
            for (const StateEntry &e : lost)
                seen.push_back(seen_of(e));
            if (auto back = back_from_lost(seen, file);
                back && !lost_taken.contains(lost[*back].id)) {
                own = lost[*back].note;
                from_lost = lost[*back].id;
            }
        }
        if (own && own->empty() && !name_note) continue; // cleared where it was: stays cleared
        NoteClaims claims;
        claims.name_note = name_note;
        if (under && under->inode) claims.under_name = seen_of(*under);
        claims.own_elsewhere = own.has_value();
        if (name_note && under && under->inode && !under_is_this) {
            claims.name_file_seen =
                listed_file_seen(*under) || holds(*under, seen_of(*under), under->device);
        }
        // A note shown on this very file and not saved yet is its own, whatever the name has.
        const bool pending_own = self && sees(self) && self->pending;
        switch (pending_own ? NoteChoice::OwnFromElsewhere : choose_note(claims, file)) {
        case NoteChoice::ByName: break;
        case NoteChoice::OwnFromElsewhere:
            decided[k].note = *own;
            decided[k].changed = *own != name_note_of(k);
            decided[k].lost_taken = from_lost;
            if (from_lost) lost_taken.insert(from_lost);
            break;
        case NoteChoice::None: decided[k].changed = name_note; break;
        }
        // The name's note, where this file does not show it, belongs to another file: to the
        // one the index saw under the name when it is still to be seen, else it is kept in the
        // lost-and-found at the next save.
        if (name_note && decided[k].changed) {
            FileIdentity other{under ? under->device : 0, under ? under->inode : 0};
            bool listed_other = other.known() && other != id && listed_file_seen(*under);
            if (!listed_other) {
                UnmatchedRecord u;
                std::memcpy(u.field, field, NameFieldSize);
                u.note = name_note_of(k);
                if (under) u.host_name = under->name;
                displaced.push_back(std::move(u));
            }
        }
        // Back under its name (restored, a new copy): the lost-and-found's note of the path.
        if (decided[k].note.empty() && !name_note && !own) {
            std::vector<StateEntry> lost;
            state_db_lost_in(here, lost);
            for (const StateEntry &e : lost) {
                if (e.name != host || lost_taken.contains(e.id)) continue;
                FileIdentity was{e.device, e.inode};
                if (was.known() && was != id && listed_file_seen(e)) continue;
                decided[k].note = e.note;
                decided[k].changed = true;
                decided[k].lost_taken = e.id;
                lost_taken.insert(e.id);
            }
        }
    }
    // A displaced note that another file here took (two files swapped by name) is not dropped.
    const std::size_t unmatched_at_load = Follow.unmatched.size();
    std::set<std::string_view> taken;
    for (const Decision &d : decided)
        if (d.changed) taken.insert(d.note);
    for (UnmatchedRecord &u : displaced)
        if (!taken.contains(u.note)) Follow.unmatched.push_back(std::move(u));
    // Applied, then recorded in one transaction: what each file shows, the lost notes taken. In
    // the order of the index's key (the byte order of the names), so that a directory recorded
    // for the first time is written in order.
    std::size_t followed = 0, cut = 0;
    const std::int64_t now = wall_clock_seconds();
    bool began = state_db_begin() == 0;
    std::vector<std::string> pending_here;
    std::size_t recorded = 0;
    StateEntry e; // one for every file: its strings keep their room
    e.directory = here;
    for (const std::uint32_t k : by_host) {
        if (record_of[k] < 0) continue;
        const Decision &d = decided[k];
        auto r = static_cast<std::size_t>(record_of[k]);
        if (d.changed) {
            set_note(r, d.note);
            if (!d.note.empty()) ++followed;
        }
        bool whole_kept = kept_whole_elsewhere(d.note.size(), Files.NoteSize);
        if (d.changed && whole_kept) ++cut;
        const std::string shown = note_bytes(Files.note(r), Files.NoteSize);
        const StateEntry *self = self_of[k];
        e.name = listed.host(k);
        std::memcpy(e.field, Files.record(r), NameFieldSize);
        e.device = listed.id(k).device;
        e.inode = listed.id(k).inode;
        e.note = d.changed && !whole_kept ? d.note : shown;
        e.pending = d.changed || (self && self->pending && e.note == self->note);
        e.time = now;
        bool same = self && self->device == e.device && self->inode == e.inode &&
                    self->note == e.note && self->pending == e.pending &&
                    std::memcmp(self->field, e.field, NameFieldSize) == 0;
        if (shown.empty() && !self && !d.changed) continue;
        if (e.pending) pending_here.push_back(e.name);
        if (!same && began) {
            ++recorded;
            e.born = born_of(k);
            state_db_put_file(e);
        }
        // A note cut here stays whole in the lost-and-found.
        if (d.lost_taken && began && !whole_kept) state_db_delete_lost(d.lost_taken);
        if (d.changed && whole_kept && began && !d.lost_taken) {
            StateEntry l = e;
            l.note = d.note;
            state_db_put_lost(l);
        }
    }
    for (const StateEntry &p : pending_elsewhere)
        if (began) state_db_put_file(p);
    if (began) {
        // The next load looks again while a note here waits for this directory's database or
        // the save: shown and not saved, or displaced from its name.
        bool waits = followed > 0 || !pending_here.empty() ||
                     Follow.unmatched.size() != unmatched_at_load ||
                     std::any_of(decided.begin(), decided.end(),
                                 [](const Decision &d) { return d.changed; });
        // A note waiting for a name the directory no longer has waits no more: it is on its file
        // or in the lost-and-found.
        for (const StateEntry &e : entries) {
            if (!e.pending || listed_name(listed, by_host, e.name)) continue;
            bool shown_here = false;
            if (const long j = listed_with({e.device, e.inode}); j >= 0) {
                const auto k = static_cast<std::size_t>(j);
                const Decision &d = decided[k];
                shown_here =
                    record_of[k] >= 0 && listed_file_seen(e) &&
                    (d.changed ? d.note
                               : note_bytes(Files.note(static_cast<std::size_t>(record_of[k])),
                                            Files.NoteSize)) == e.note;
            }
            waits = !settle_waiting_entry(e, shown_here) || waits;
        }
        state_db_set_digest(here, waits ? 0 : digest);
        // A load that recorded many files (a directory met for the first time) keeps the
        // index within its cap: one count, and a pass only when over it.
        if (recorded >= CapCheckEvery) state_db_cap_files();
        if (state_db_commit() == 0)
            take_snapshot(here, listing, not_listed(entries, listed, by_host),
                          std::move(pending_here));
    }
    Follow.followed = followed;
    Follow.cut = cut;
    return followed;
}

std::uint64_t follow_listed_part(const char *host_name, std::size_t length, std::uint64_t inode) {
    return mix(hash_bytes(host_name, length, inode));
}

std::uint64_t follow_record_part(const std::uint8_t *name_field, const std::uint8_t *note,
                                 int note_size) {
    // The bytes of the table's record, as record_hash takes them.
    std::uint8_t record[NoteOffset + MaxNoteSize];
    std::memcpy(record, name_field, NameFieldSize);
    record[NameFieldSize] = 0;
    std::memcpy(record + NoteOffset, note, static_cast<std::size_t>(note_size));
    return mix(hash_bytes(record, NoteOffset + static_cast<std::size_t>(note_size)));
}

bool follow_index_holds(std::uint64_t listing, std::uint64_t records) {
    if (Follow.skip_once || state_db_open() != 0 || !state_db_problem().empty()) return false;
    const std::string here = here_directory();
    return !here.empty() && digest_of(listing, records) == state_db_digest(here);
}

std::size_t followed_at_last_load() {
    return Follow.followed;
}

std::size_t cut_at_last_load() {
    return Follow.cut;
}

std::string followed_message(std::size_t count) {
    if (count == 1) return "1015 - 1 Note Followed Its File !";
    return "1015 - " + std::to_string(count) + " Notes Followed Their Files !";
}

std::string cut_message(std::size_t count, int note_size) {
    return std::to_string(count) + " notes that followed are cut to " + std::to_string(note_size) +
           " characters here: each is kept whole in the lost notes (--lost)";
}

std::string follow_state_problem() {
    const std::string &problem = state_db_problem();
    if (problem.empty() || (!state_db_ready() && !Follow.matters) || state_db_problem_said())
        return "";
    if (state_db_ready()) return "state directory: " + problem;
    return "the state directory cannot be used (" + problem +
           "): notes do not follow their files, and the notes of gone files stay in " +
           NotesFileName;
}

void skip_following_once() {
    Follow.skip_once = true;
}

namespace {

// A lost-and-found entry for a note that has nowhere else to go.
StateEntry lost_entry(const std::string &here, const std::uint8_t *field, const std::string &name,
                      const FileIdentity &id, std::int64_t born, const std::string &note) {
    StateEntry e;
    e.directory = here;
    e.name = name.empty() ? name_field_to_dos(field) : name;
    std::memcpy(e.field, field, NameFieldSize);
    e.device = id.device;
    e.inode = id.inode;
    e.born = born;
    e.note = note;
    e.time = wall_clock_seconds();
    return e;
}

} // namespace

void follow_before_save() {
    Follow.keep_in_database = false;
    const std::string here = here_directory();
    if (here.empty() || !Files.storage) return;
    // The state directory made unusable since the load is found before anything goes there.
    if (state_db_check() != 0) {
        Follow.keep_in_database = true;
        note_what_matters();
        return;
    }
    const bool moved_meanwhile = !Follow.listed_directory.empty() &&
                                 Follow.listed_directory == here &&
                                 directory_changed(here) != Follow.listed_changed;
    if (Follow.unmatched.empty() && !moved_meanwhile) return;
    if (state_db_open() != 0) {
        Follow.keep_in_database = true;
        Follow.matters = true;
        return;
    }
    std::vector<StateEntry> entries;
    state_db_files_in(here, entries);
    std::unordered_map<std::string, const StateEntry *> by_field;
    for (const StateEntry &e : entries)
        by_field[field_key(e.field)] = &e;
    std::vector<StateEntry> lost, pending;
    std::vector<std::size_t> cleared; // records whose note goes with its file, or to lost
    std::vector<std::pair<std::string, std::uint64_t>> now_here;
    std::map<std::uint64_t, std::string> name_of_inode;
    std::set<std::string> names_now;
    if (moved_meanwhile && directory_inodes(here, now_here)) {
        for (auto &[name, inode] : now_here) {
            name_of_inode[inode] = name;
            names_now.insert(name);
        }
        // A noted file renamed or moved since the load takes its note along by identity.
        for (std::size_t i = 0; i < Files.EntryCount; ++i) {
            if (is_deleted_field(Files.record(i)) || !record_has_note(i)) continue;
            std::string dos = name_field_to_dos(Files.record(i));
            ListedFile f;
            if (dos.empty() || !dos_file_by_dos_name(dos.c_str(), f) || !f.id.known()) continue;
            auto at = name_of_inode.find(f.id.inode);
            if (at != name_of_inode.end() && at->second == f.host_name) continue;
            f.id.device = volume_of(here, f.id.device);
            std::string note = note_bytes(Files.note(i), Files.NoteSize);
            if (at != name_of_inode.end()) {
                StateEntry p = lost_entry(here, Files.record(i), at->second, f.id, 0, note);
                make_name_field(dos_name_in_directory(here, at->second).c_str(), p.field);
                p.pending = true;
                pending.push_back(p);
            } else {
                std::vector<StateEntry> same;
                state_db_files_with_identity(f.id.device, f.id.inode, same);
                const StateEntry *there = nullptr;
                for (const StateEntry &e : same)
                    if (e.directory != here && holds(e, {f.id, e.born}, f.id.device)) there = &e;
                if (there && there->note.empty() && !there->pending) {
                    StateEntry p = *there;
                    p.note = note;
                    p.pending = true;
                    pending.push_back(p);
                } else if (!there || there->note != note) {
                    lost.push_back(lost_entry(here, Files.record(i), f.host_name, f.id, 0, note));
                }
            }
            cleared.push_back(i);
        }
    }
    // The records this save drops: each note went with its file, or it is kept.
    for (const UnmatchedRecord &u : Follow.unmatched) {
        auto seen = by_field.find(field_key(u.field));
        const StateEntry *e = seen == by_field.end() ? nullptr : seen->second;
        FileIdentity id{e ? e->device : 0, e ? e->inode : 0};
        std::string name = !u.host_name.empty() ? u.host_name : e ? e->name : "";
        if (id.known()) {
            if (name_of_inode.contains(id.inode) && name_of_inode[id.inode] != name) continue;
            std::vector<StateEntry> same;
            state_db_files_with_identity(id.device, id.inode, same);
            bool placed = false;
            for (const StateEntry &x : same) {
                if (x.directory == here && x.name == name) continue;
                // Shown there (or cleared there on purpose): it went with its file.
                if ((x.note == u.note || x.note.empty()) &&
                    (x.directory == here ? names_now.empty() || names_now.contains(x.name)
                                         : holds(x, seen_of(x), id.device)))
                    placed = true;
            }
            if (placed) continue;
        }
        lost.push_back(lost_entry(here, u.field, name, id, e ? e->born : 0, u.note));
    }
    if (lost.empty() && pending.empty()) return;
    bool ok = state_db_begin(true) == 0;
    for (const StateEntry &l : lost)
        ok = ok && state_db_put_lost(l) == 0;
    for (const StateEntry &p : pending) {
        ok = ok && state_db_put_file(p) == 0;
        if (p.directory != here) state_db_set_digest(p.directory, 0);
    }
    if (!ok || state_db_commit() != 0) {
        state_db_rollback();
        Follow.keep_in_database = true;
        return;
    }
    // The names they left: their entries go at the save, so that no entry of an empty note
    // stands for the note that went along (it would read as cleared there).
    for (std::size_t i : cleared) {
        set_record_note(i, "");
        ListedFile f;
        std::string dos = name_field_to_dos(Files.record(i));
        if (dos_file_by_dos_name(dos.c_str(), f)) Follow.carried_away.push_back(f.host_name);
    }
}

std::size_t follow_kept_count() {
    return Follow.keep_in_database ? Follow.unmatched.size() : 0;
}

void follow_kept_record(std::size_t i, std::uint8_t *record) {
    const UnmatchedRecord &u = Follow.unmatched[i];
    std::memcpy(record, u.field, NameFieldSize);
    record[NameFieldSize] = 0;
    std::size_t size = static_cast<std::size_t>(Files.NoteSize);
    std::memset(record + NoteOffset, ' ', size);
    std::memcpy(record + NoteOffset, u.note.data(), std::min(size, u.note.size()));
}

namespace {

// What the index learns after a save of one listed file and its record i; self its entry there
// (nullptr none). False where the file is not to be remembered (no note, and none was known).
// The file: its host name, identity, and what gives its birth time when it is needed.
template <class Born>
bool record_saved(const std::string &here, std::string_view host_name, const FileIdentity &id,
                  const Born &born, const std::uint8_t *field, std::string note,
                  const StateEntry *self, std::int64_t now) {
    if (note.empty() && !self) return false;
    bool same_file = self && self->device == id.device && self->inode == id.inode;
    // A note cut here is kept whole where it waits.
    if (self && same_file && self->pending && self->note.size() > note.size() &&
        self->note.compare(0, note.size(), note) == 0)
        note = self->note;
    if (same_file && self->note == note && !self->pending &&
        std::memcmp(self->field, field, NameFieldSize) == 0)
        return true;
    StateEntry e;
    e.directory = here;
    e.name = host_name;
    std::memcpy(e.field, field, NameFieldSize);
    e.device = id.device;
    e.inode = id.inode;
    e.born = same_file ? self->born : born();
    e.note = note;
    e.time = now;
    state_db_put_file(e);
    return true;
}

} // namespace

void remember_saved_notes() {
    const std::string here = here_directory();
    if (here.empty() || !Files.storage || state_db_open() != 0) Follow.carried_away.clear();
    if (!Follow.keep_in_database) {
        Follow.unmatched.clear();
        Follow.unmatched_bytes = 0;
    }
    Follow.listed_directory = here;
    Follow.listed_changed = directory_changed(here);
    if (here.empty() || !Files.storage || state_db_open() != 0) {
        Snapshot.valid = false;
        return;
    }
    const HereListing listed = listed_here(here);
    const std::uint64_t listing = listing_sum(listed);
    const std::uint64_t noted = records_sum();
    const std::uint64_t digest = digest_of(listing, noted);
    if (digest == state_db_digest(here)) {
        // A save of what the last snapshot saw (a save after a load, F2 again) keeps it.
        if (Snapshot.valid && Snapshot.directory == here && Snapshot.listing_sum == listing &&
            Snapshot.records_sum == noted && Snapshot.record_size == Files.RecordSize &&
            Snapshot.records.size() == Files.EntryCount) {
            Snapshot.gone.clear();
            Snapshot.pending.clear();
        } else {
            take_snapshot(here, listing, {}, {});
        }
        return;
    }
    const std::int64_t now = wall_clock_seconds();
    const std::set<std::string, std::less<>> carried(Follow.carried_away.begin(),
                                                     Follow.carried_away.end());
    Follow.carried_away.clear();
    // The same listing as the load's (or the last save's): only the records changed since are
    // written, each looked up by its path.
    std::vector<std::size_t> changed;
    if (Snapshot.valid && listing == Snapshot.listing_sum &&
        changed_since_snapshot(here, changed)) {
        if (state_db_begin() != 0) {
            Snapshot.valid = false;
            return;
        }
        for (std::size_t i : changed) {
            std::string dos = name_field_to_dos(Files.record(i));
            ListedFile f;
            if (dos.empty() || !dos_listed_host(dos.c_str()) ||
                !dos_file_by_dos_name(dos.c_str(), f) || !f.id.known() || is_own_file(f.dos_name) ||
                carried.contains(f.host_name))
                continue;
            f.id.device = listed.empty() ? volume_of(here, f.id.device) : listed.volume();
            StateEntry self;
            bool found = false;
            if (state_db_file_at(here, f.host_name, self, found) != 0) continue;
            record_saved(
                here, f.host_name, f.id, [&] { return birth_time(f.host_name); }, Files.record(i),
                note_bytes(Files.note(i), Files.NoteSize), found ? &self : nullptr, now);
        }
        for (const std::string &name : Snapshot.gone)
            state_db_delete_file(here, name);
        for (const std::string &name : carried)
            state_db_delete_file(here, name);
        // The notes shown here that waited for this database: it holds them now.
        for (const std::string &name : Snapshot.pending)
            if (!carried.contains(name)) state_db_clear_pending_of(here, name);
        state_db_set_digest(here, Follow.keep_in_database ? 0 : digest);
        if (state_db_commit() == 0)
            take_snapshot(here, listing, {}, {});
        else
            Snapshot.valid = false;
        return;
    }
    // Else the whole range of the directory in the index, against the listing.
    std::vector<StateEntry> entries;
    state_db_files_in(here, entries);
    std::unordered_map<std::string_view, const StateEntry *> by_name;
    by_name.reserve(entries.size());
    for (const StateEntry &e : entries)
        by_name[e.name] = &e;
    RecordsByName records;
    if (state_db_begin() != 0) {
        Snapshot.valid = false;
        return;
    }
    std::unordered_set<std::string_view> present; // the listing's names
    for (std::size_t k = 0; k < listed.size(); ++k) {
        if (listed.own(k)) continue;
        char dos[DosNameSize];
        listed.dos_name(k, dos);
        const std::string_view host = listed.host(k);
        long r = records.find(dos);
        if (r < 0 || carried.contains(host)) continue;
        auto sf = by_name.find(host);
        const auto i = static_cast<std::size_t>(r);
        if (record_saved(
                here, host, listed.id(k), [&] { return listed.born(k); }, Files.record(i),
                note_bytes(Files.note(i), Files.NoteSize),
                sf == by_name.end() ? nullptr : sf->second, now))
            present.insert(host);
    }
    // A name gone from here is not remembered, unless a note waits for its file there (a
    // listed file's waiting note is saved now: record_saved wrote it as no longer pending). A
    // note waiting for a file this table does not hold (a copy or a rename into this directory
    // since the load, whose database could not take it) still waits: this save did not write it.
    // A note waiting for a name the directory no longer has waits no more: it is on its file or
    // in the lost-and-found.
    bool waits = Follow.keep_in_database;
    std::vector<std::uint32_t> by_host;
    std::map<FileIdentity, std::size_t> by_identity;
    if (std::any_of(entries.begin(), entries.end(), [&](const StateEntry &e) {
            return e.pending && !present.contains(e.name) && !carried.contains(e.name);
        })) {
        by_host = listed.in_host_order();
        for (std::size_t k = 0; k < listed.size(); ++k)
            if (!listed.own(k)) by_identity[listed.id(k)] = k;
    }
    for (const StateEntry &e : entries) {
        if (present.contains(e.name)) continue;
        if (!e.pending || carried.contains(e.name)) {
            state_db_delete_file(here, e.name);
        } else if (listed_name(listed, by_host, e.name)) {
            waits = true;
        } else {
            bool shown_here = false;
            if (auto at = by_identity.find({e.device, e.inode}); at != by_identity.end()) {
                char dos[DosNameSize];
                listed.dos_name(at->second, dos);
                const long r = records.find(dos);
                shown_here =
                    r >= 0 &&
                    saw_file(seen_of(e),
                             {listed.id(at->second), e.born ? listed.born(at->second) : 0}) &&
                    note_bytes(Files.note(static_cast<std::size_t>(r)), Files.NoteSize) == e.note;
            }
            waits = !settle_waiting_entry(e, shown_here) || waits;
        }
    }
    state_db_set_digest(here, waits ? 0 : digest);
    if (state_db_commit() == 0)
        take_snapshot(here, listing, {}, {});
    else
        Snapshot.valid = false;
}

void follow_one_saved(const std::string &dos_name, const std::string &host_name,
                      const std::uint8_t *field, const std::string &note, std::uint64_t listing,
                      std::uint64_t records) {
    // As remember_saved_notes after a load whose index held the directory: the one record
    // changed since is written, and the digest of the directory as it is now.
    const std::string here = here_directory();
    Snapshot.valid = false;
    if (here.empty() || state_db_open() != 0) return;
    const std::uint64_t digest = digest_of(listing, records);
    if (digest == state_db_digest(here) || state_db_begin() != 0) return;
    ListedFile f;
    StateEntry self;
    bool found = false;
    if (dos_file_by_dos_name(dos_name.c_str(), f) && f.id.known() && f.host_name == host_name &&
        !is_own_file(f.dos_name) && state_db_file_at(here, f.host_name, self, found) == 0) {
        f.id.device = volume_of(here, f.id.device);
        record_saved(
            here, f.host_name, f.id, [&] { return birth_time(f.host_name); }, field,
            note_bytes(reinterpret_cast<const std::uint8_t *>(note.data()),
                       static_cast<int>(note.size())),
            found ? &self : nullptr, wall_clock_seconds());
    }
    state_db_set_digest(here, digest);
    state_db_commit();
}

int read_lost_notes(std::vector<LostNote> &out) {
    out.clear();
    std::vector<StateEntry> lost;
    if (state_db_open() != 0) return 1;
    if (state_db_lost_all(lost) != 0) return 1;
    for (const StateEntry &e : lost)
        out.push_back({e.path(), e.note, e.time});
    return 0;
}

namespace {

void split_path(const std::string &path, std::string &directory, std::string &name) {
    std::size_t slash = path.find_last_of('/');
    directory = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
}

} // namespace

int forget_lost_note(const std::string &path) {
    if (state_db_open() != 0) return 1;
    std::string directory, name;
    split_path(path, directory, name);
    if (state_db_begin() != 0) return 1;
    int n = state_db_delete_lost_path(directory, name);
    if (n < 0 || state_db_commit() != 0) {
        state_db_rollback();
        return 1;
    }
    return n > 0 ? 0 : -1;
}

int restore_lost_note(const std::string &path, const std::string &target) {
    if (state_db_open() != 0) return 1;
    std::string directory, name, to_directory, to_name;
    split_path(path, directory, name);
    split_path(target, to_directory, to_name);
    std::vector<StateEntry> lost;
    if (state_db_lost_in(directory, lost) != 0) return 1;
    const StateEntry *kept = nullptr;
    for (const StateEntry &e : lost)
        if (e.name == name) kept = &e;
    if (!kept) return -1;
    FileIdentity id;
    std::int64_t born = 0;
    if (!path_identity_and_birth(target, id, born)) return 2;
    StateEntry p = *kept;
    p.directory = to_directory;
    p.name = to_name;
    make_name_field(dos_name_in_directory(to_directory, to_name).c_str(), p.field);
    p.device = volume_of(to_directory, id.device);
    p.inode = id.inode;
    p.born = born;
    p.pending = true;
    p.time = wall_clock_seconds();
    if (state_db_begin() != 0) return 1;
    bool ok = state_db_put_file(p) == 0 && state_db_delete_lost(kept->id) == 0 &&
              state_db_set_digest(to_directory, 0) == 0;
    if (!ok || state_db_commit() != 0) {
        state_db_rollback();
        return 1;
    }
    return 0;
}

int keep_deleted_note(const std::uint8_t *record) {
    if (note_is_blank(record + NoteOffset, Files.NoteSize)) return 0;
    const std::string here = here_directory();
    std::string dos = name_field_to_dos(record);
    ListedFile f;
    if (here.empty() || dos.empty() || !dos_file_by_dos_name(dos.c_str(), f)) return 1;
    if (state_db_open() != 0) return 1;
    FileIdentity id;
    std::int64_t born = 0;
    if (path_identity_and_birth(f.host_name, id, born)) id.device = volume_of(here, id.device);
    StateEntry e = lost_entry(here, record, f.host_name, id, born,
                              note_bytes(record + NoteOffset, Files.NoteSize));
    if (state_db_begin(true) != 0) return 1;
    bool ok = state_db_put_lost(e) == 0 && state_db_delete_file(here, f.host_name) == 0 &&
              state_db_set_digest(here, 0) == 0;
    if (!ok || state_db_commit() != 0) {
        state_db_rollback();
        return 1;
    }
    return 0;
}

namespace {

// The lost-and-found keeps the note for the file's next load in that directory.
int keep_for_later(const std::string &directory, const std::uint8_t *name_field,
                   const std::string &host_name, const std::string &note) {
    if (state_db_open() != 0) return 1;
    FileIdentity id;
    std::int64_t born = 0;
    std::string path = directory + "/" + host_name;
    if (path_identity_and_birth(path, id, born)) id.device = volume_of(directory, id.device);
    StateEntry e = lost_entry(directory, name_field, host_name, id, born, note);
    if (state_db_begin() != 0) return 1;
    if (state_db_put_lost(e) != 0 || state_db_commit() != 0) {
        state_db_rollback();
        return 1;
    }
    return -1;
}

} // namespace

int carry_note_to_directory(const std::string &directory, const std::string &host_name,
                            const std::uint8_t *note) {
    std::string text = note_bytes(note, Files.NoteSize);
    if (text.empty()) return 0;
    std::uint8_t name_field[NameFieldSize];
    make_name_field(dos_name_in_directory(directory, host_name).c_str(), name_field);
    int lock = dos_lock_other_directory(directory);
    if (lock == -1) return keep_for_later(directory, name_field, host_name, text);
    const std::string db = directory + "/" + NotesFileName;
    std::string data;
    bool readable = true;
    if (dos_own_file(db) != DosOwnMissing) {
        int h = dos_open_own(db, DosReadOnlyMode);
        std::string raw;
        // A database another program is writing is not written over: the note waits.
        const DosWriters writers = h > 0 ? dos_probe_writers(h) : DosWriters::Unknown;
        readable = h > 0 && writers != DosWriters::Writer && dos_read_all(h, raw) == 0;
        if (writers == DosWriters::None) dos_let_go_lease(h);
        if (h > 0) dos_close(h);
        data = text_decode(raw);
    }
    // A database of its own note length, whole records after its header; none is made with
    // the note length of the directory listed here.
    std::size_t note_size = data.empty() ? static_cast<std::size_t>(Files.NoteSize)
                                         : static_cast<unsigned char>(data[0]);
    std::size_t record_size = note_size + NoteOffset;
    if (!readable || (!data.empty() && (note_size == 0 || data.size() < 2 ||
                                        (data.size() - 2) % record_size != 0))) {
        dos_unlock_other_directory(lock);
        return keep_for_later(directory, name_field, host_name, text);
    }
    if (data.empty()) {
        data += static_cast<char>(note_size);
        data += static_cast<char>(1);
    }
    // A note longer than the database's note size makes every record of it that long (padded,
    // as Note Size lays a table out), so that no byte of it is cut.
    if (text.size() > note_size) {
        const std::size_t grown =
            merged_note_size(static_cast<int>(note_size), static_cast<int>(text.size()));
        std::string relaid = data.substr(0, 2);
        relaid[0] = static_cast<char>(grown);
        for (std::size_t at = 2; at < data.size(); at += record_size) {
            relaid += data.substr(at, record_size);
            relaid.append(grown - note_size, ' ');
        }
        data = std::move(relaid);
        note_size = grown;
        record_size = note_size + NoteOffset;
    }
    std::string record(reinterpret_cast<const char *>(name_field), NameFieldSize);
    record += '\0';
    record += text;
    record.resize(record_size, ' ');
    bool replaced = false;
    for (std::size_t at = 2; at < data.size(); at += record_size) {
        if (data.compare(at, NameFieldSize, record, 0, NameFieldSize) == 0) {
            data.replace(at, record_size, record);
            replaced = true;
        }
    }
    if (!replaced) data += record;
    std::string bytes = text_encode(data);
    int failed = dos_replace_file(db, bytes.data(), bytes.size(), nullptr);
    dos_unlock_other_directory(lock);
    if (failed) return keep_for_later(directory, name_field, host_name, text);
    // Cut to that directory's note size: kept whole in the lost-and-found too.
    if (text.size() > note_size) keep_for_later(directory, name_field, host_name, text);
    return 0;
}

void notes_follow_reset() {
    Follow = NotesFollowState{};
    Snapshot = IndexSnapshot{};
}

} // namespace tvx
