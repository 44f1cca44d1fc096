// Notes that follow their files: the identity index and the lost-and-found, read at a load and
// brought up to date at a save.
//
// Both files are "TVXNIDX1" or "TVXLOST1" and then entries, oldest first, each:
//   u32 length of what follows, u64 device, u64 inode, i64 birth time (nanoseconds, 0 not
//   known), i64 time (seconds since 1970), u8 + machine name, u16 + directory, u16 + host name,
//   12 bytes name field, u8 + note,
// numbers little-endian, strings as their length and bytes. A file past MostStateBytes loses
// its oldest entries; an entry that cannot be read ends the file's reading. The index also
// keeps, with no note, the files of a saved directory that had one elsewhere and have none
// here now, so that a note cleared where its file went is not brought back from where it was.
//
// A file is the one an entry saw when its device and inode are the same and, where the file
// system keeps birth times, its birth time too (an inode freed is soon another file's).
//
// At a load a listed file takes a note from elsewhere when:
// - it has none by name, and an index entry of another path has its identity while no path of
//   the index still holds that file (else it is a second link, not a move); an old path in
//   this directory that still holds a noted file keeps its note (an editor's new file under the
//   old name, the old one kept as a backup);
// - it has a note by name, but the index saw another file under its name and has its own
//   identity at another path that no longer holds it: identity beats name when both say the
//   file moved (two files swapped by name);
// - it has none, and the lost-and-found has its identity or its path: the file is back.
// The program's own files (TAMRO###.*) take no note.
#include "store/notes_follow.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/text_mode.h"
#include "platform/fs/dos_disks.h"
#include "platform/fs/dos_handles.h"
#include "platform/fs/dos_listing.h"
#include "platform/fs/dos_lock.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/file_identity.h"
#include "platform/state/state_files.h"
#include "store/file_table.h"
#include "store/follow_rules.h"
#include "store/merge_rule.h"
#include "store/note_text.h"
#include "store/notes_db.h"

namespace tvx {

namespace {

constexpr char IndexFile[] = "follow/notes-index";
constexpr char LostFile[] = "follow/notes-lost";
constexpr char IndexMagic[] = "TVXNIDX1";
constexpr char LostMagic[] = "TVXLOST1";
constexpr std::size_t MagicSize = 8;
constexpr std::size_t MostStateBytes = std::size_t(64) << 20;

std::string join_path(const std::string &directory, const std::string &name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

struct Entry {
    FileIdentity id;
    std::int64_t born = 0; // birth time, 0 when not known
    std::int64_t time = 0;
    std::string machine, directory, name;
    std::uint8_t field[NameFieldSize] = {};
    std::string note;

    std::string path() const { return join_path(directory, name); }
};

struct UnmatchedRecord {
    std::uint8_t field[NameFieldSize];
    std::string note;
};

struct NotesFollowState {
    std::vector<UnmatchedRecord> unmatched; // of the last load, until the next save
    std::size_t unmatched_bytes = 0;        // of their notes: no more than the lost-and-found takes
    std::vector<std::string> known;         // DOS names of listed files the two files know
    std::size_t followed = 0;               // at the last load
    bool skip_once = false;
};
NotesFollowState Follow;

// The bytes of a file of entries.
class Writer {
  public:
    explicit Writer(const char *magic) : bytes_(magic, MagicSize) {}
    void add(const Entry &e) {
        std::string body;
        put(body, e.id.device, 8);
        put(body, e.id.inode, 8);
        put(body, static_cast<std::uint64_t>(e.born), 8);
        put(body, static_cast<std::uint64_t>(e.time), 8);
        put_text(body, e.machine, 1);
        put_text(body, e.directory, 2);
        put_text(body, e.name, 2);
        body.append(reinterpret_cast<const char *>(e.field), NameFieldSize);
        put_text(body, e.note, 1);
        put(bytes_, body.size(), 4);
        bytes_ += body;
    }
    std::string &bytes() { return bytes_; }

  private:
    static void put(std::string &out, std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            out += static_cast<char>(v >> (8 * i) & 0xFF);
    }
    static void put_text(std::string &out, const std::string &s, int n) {
        put(out, s.size(), n);
        out += s;
    }
    std::string bytes_;
};

// Whether the entry's strings fit their length fields.
bool storable(const Entry &e) {
    return e.machine.size() <= 0xFF && e.directory.size() <= 0xFFFF && e.name.size() <= 0xFFFF &&
           e.note.size() <= 0xFF;
}

class Reader {
  public:
    Reader(const std::string &bytes, std::size_t at, std::size_t end)
        : p_(bytes.data()), at_(at), end_(end) {}
    bool number(std::uint64_t &v, int n) {
        if (end_ - at_ < static_cast<std::size_t>(n)) return false;
        v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p_[at_ + i])) << (8 * i);
        at_ += static_cast<std::size_t>(n);
        return true;
    }
    bool text(std::string &s, int n) {
        std::uint64_t size;
        if (!number(size, n) || end_ - at_ < size) return false;
        s.assign(p_ + at_, size);
        at_ += size;
        return true;
    }
    bool view(std::string_view &v, int n) {
        std::uint64_t size;
        if (!number(size, n) || end_ - at_ < size) return false;
        v = std::string_view(p_ + at_, size);
        at_ += size;
        return true;
    }
    bool skip(std::size_t n) {
        if (end_ - at_ < n) return false;
        at_ += n;
        return true;
    }
    bool raw(std::uint8_t *out, std::size_t n) {
        if (end_ - at_ < n) return false;
        std::memcpy(out, p_ + at_, n);
        at_ += n;
        return true;
    }

  private:
    const char *p_;
    std::size_t at_, end_;
};

// An entry as it lies in a file's bytes: where, and the fields a lookup needs, as views of
// the bytes; no entry is copied out but those a load or a save works with.
struct Slice {
    std::size_t at = 0, size = 0; // the whole entry, its length included
    FileIdentity id;
    std::int64_t born = 0, time = 0;
    std::string_view machine, directory, name;
    bool is_path(const std::string &path) const {
        std::size_t dir = directory == "/" ? 0 : directory.size();
        return path.size() == dir + 1 + name.size() &&
               path.compare(0, dir, directory, 0, dir) == 0 && path[dir] == '/' &&
               path.compare(dir + 1, name.size(), name) == 0;
    }
};

// The entries of a file's bytes, up to the first that cannot be read.
std::vector<Slice> scan(const std::string &bytes, const char *magic) {
    std::vector<Slice> out;
    if (bytes.size() < MagicSize || bytes.compare(0, MagicSize, magic) != 0) return out;
    std::size_t at = MagicSize;
    while (bytes.size() - at >= 4) {
        std::uint64_t length = 0;
        Reader head(bytes, at, bytes.size());
        head.number(length, 4);
        if (bytes.size() - at - 4 < length) break;
        Reader r(bytes, at + 4, at + 4 + length);
        Slice e;
        std::uint64_t born, time;
        std::string_view note;
        if (!r.number(e.id.device, 8) || !r.number(e.id.inode, 8) || !r.number(born, 8) ||
            !r.number(time, 8) || !r.view(e.machine, 1) || !r.view(e.directory, 2) ||
            !r.view(e.name, 2) || !r.skip(NameFieldSize) || !r.view(note, 1))
            break;
        e.at = at;
        e.size = 4 + length;
        e.born = static_cast<std::int64_t>(born);
        e.time = static_cast<std::int64_t>(time);
        out.push_back(e);
        at += 4 + length;
    }
    return out;
}

// The whole entry of a slice scan() found.
Entry entry_of(const std::string &bytes, const Slice &s) {
    Entry e;
    e.id = s.id;
    e.born = s.born;
    e.time = s.time;
    e.machine = s.machine;
    e.directory = s.directory;
    e.name = s.name;
    Reader r(bytes,
             s.at + 4 + 8 * 4 + 1 + s.machine.size() + 2 + s.directory.size() + 2 + s.name.size(),
             s.at + s.size);
    r.raw(e.field, NameFieldSize);
    r.text(e.note, 1);
    return e;
}

std::vector<Entry> entries_of(const std::string &bytes, const char *magic) {
    std::vector<Entry> out;
    for (const Slice &s : scan(bytes, magic))
        out.push_back(entry_of(bytes, s));
    return out;
}

std::size_t size_of(const Entry &e) {
    return 4 + 8 * 4 + 1 + e.machine.size() + 2 + e.directory.size() + 2 + e.name.size() +
           NameFieldSize + 1 + e.note.size();
}

// A file's bytes: the entries kept of the old bytes, then those added, the oldest going first
// past the cap.
std::string assemble(const char *magic, const std::string &old, const std::vector<Slice> &kept,
                     const std::vector<Entry> &added) {
    std::size_t total = MagicSize;
    for (const Slice &s : kept)
        total += s.size;
    for (const Entry &e : added)
        total += size_of(e);
    std::size_t first = 0, first_added = 0;
    for (; total > MostStateBytes && first < kept.size(); ++first)
        total -= kept[first].size;
    for (; total > MostStateBytes && first_added < added.size(); ++first_added)
        total -= size_of(added[first_added]);
    Writer w(magic);
    std::string &out = w.bytes();
    out.reserve(total);
    for (std::size_t i = first; i < kept.size(); ++i)
        out.append(old, kept[i].at, kept[i].size);
    for (std::size_t i = first_added; i < added.size(); ++i)
        w.add(added[i]);
    return std::move(out);
}

bool is_deleted_field(const std::uint8_t *field) {
    return std::memcmp(field, DeletedNameField, NameFieldSize) == 0;
}

bool record_has_note(std::size_t i) {
    return !note_is_blank(Files.note(i), Files.NoteSize);
}

void put_note(std::size_t i, const std::string &note) {
    set_record_note(i, note.substr(0, static_cast<std::size_t>(Files.NoteSize)));
}

// Whether the entry's path still holds the file.
bool holds(const Entry &e, const FileIdentity &id, std::int64_t born) {
    FileIdentity there;
    std::int64_t there_born = 0;
    return path_identity_and_birth(e.path(), there, there_born) && there == id &&
           same_birth(there_born, born);
}

// The table's records by name field, for the few files a lookup found.
class RecordsByName {
  public:
    RecordsByName() {
        order_.resize(Files.EntryCount);
        for (std::size_t i = 0; i < order_.size(); ++i)
            order_[i] = static_cast<std::uint32_t>(i);
        std::sort(order_.begin(), order_.end(), [](std::uint32_t a, std::uint32_t b) {
            return std::memcmp(Files.record(a), Files.record(b), NameFieldSize) < 0;
        });
    }
    long find(const char *dos_name) const {
        std::uint8_t field[NameFieldSize];
        make_name_field(dos_name, field);
        auto at = std::lower_bound(order_.begin(), order_.end(), field,
                                   [](std::uint32_t r, const std::uint8_t *f) {
                                       return std::memcmp(Files.record(r), f, NameFieldSize) < 0;
                                   });
        if (at == order_.end() || std::memcmp(Files.record(*at), field, NameFieldSize) != 0)
            return -1;
        return static_cast<long>(*at);
    }

  private:
    std::vector<std::uint32_t> order_;
};

// A listed file that the index or the lost-and-found has an entry for.
struct Candidate {
    long record;
    const ListedFile *file;
    std::int64_t born;
    bool had_note; // by name
    FollowFile seen() const { return {file->id, born}; }
};

// Where the file was last seen noted, when it is no longer there (store/follow_rules.h).
const Entry *moved_from(const std::vector<const Entry *> &same_id, const Candidate &c,
                        const std::string &directory) {
    std::vector<FollowSighting> entries;
    entries.reserve(same_id.size());
    for (const Entry *e : same_id)
        entries.push_back(
            {{e->id, e->born}, e->time, e->directory == directory && e->name == c.file->host_name});
    auto from = tvx::moved_from(
        entries, c.seen(), [&](std::size_t i) { return holds(*same_id[i], c.file->id, c.born); });
    return from ? same_id[*from] : nullptr;
}

bool is_own_file(const char *dos_name) {
    return std::strncmp(dos_name, "TAMRO###.", 9) == 0;
}

} // namespace

void begin_matching_notes() {
    Follow.unmatched.clear();
    Follow.unmatched_bytes = 0;
    Follow.followed = 0;
}

void keep_unmatched_record(const std::uint8_t *name_field, const std::uint8_t *note, int size) {
    if (is_deleted_field(name_field) || note_is_blank(note, size)) return;
    // A database full of records of files long gone costs no more memory than the
    // lost-and-found could keep of them.
    if (Follow.unmatched_bytes > MostStateBytes) return;
    Follow.unmatched_bytes += NameFieldSize + static_cast<std::size_t>(size);
    UnmatchedRecord r;
    std::memcpy(r.field, name_field, NameFieldSize);
    r.note = note_bytes(note, size);
    Follow.unmatched.push_back(std::move(r));
}

std::size_t follow_moved_notes() {
    Follow.followed = 0;
    Follow.known.clear();
    if (Follow.skip_once) {
        Follow.skip_once = false;
        return 0;
    }
    if (Files.EntryCount == 0 || !Files.storage) return 0;
    std::string index_bytes, lost_bytes;
    state_file_read(IndexFile, index_bytes);
    state_file_read(LostFile, lost_bytes);
    std::vector<Slice> index_all = scan(index_bytes, IndexMagic);
    std::vector<Slice> lost_all = scan(lost_bytes, LostMagic);
    if (index_all.empty() && lost_all.empty()) return 0;
    std::string here;
    if (dos_get_current_directory(here) != 0) return 0;
    const std::string machine = machine_name();

    // The listed files whose identity the two files know, and those whose path the
    // lost-and-found keeps.
    std::vector<FileIdentity> ids;
    for (const std::vector<Slice> *list : {&index_all, &lost_all})
        for (const Slice &e : *list)
            if (e.machine == machine && e.id.known()) ids.push_back(e.id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<ListedFile> found;
    dos_listed_with_identity(ids, found);
    std::set<std::string> found_names;
    for (const ListedFile &f : found)
        found_names.insert(f.host_name);
    for (const Slice &e : lost_all) {
        ListedFile f;
        std::string name(e.name);
        if (e.machine == machine && e.directory == here && !found_names.contains(name) &&
            dos_listed_by_host(name, f)) {
            found_names.insert(f.host_name);
            found.push_back(std::move(f));
        }
    }
    std::erase_if(found, [](const ListedFile &f) { return is_own_file(f.dos_name); });
    if (found.empty()) return 0;

    std::vector<FileIdentity> found_ids;
    found_ids.reserve(found.size());
    for (const ListedFile &f : found)
        found_ids.push_back(f.id);
    std::sort(found_ids.begin(), found_ids.end());
    // Only the entries of those files, and of this directory, are read out whole.
    auto wanted = [&](const Slice &e) {
        return e.machine == machine &&
               (e.directory == here ||
                std::binary_search(found_ids.begin(), found_ids.end(), e.id));
    };
    std::vector<Entry> index, lost;
    for (const Slice &e : index_all)
        if (wanted(e)) index.push_back(entry_of(index_bytes, e));
    for (const Slice &e : lost_all)
        if (wanted(e)) lost.push_back(entry_of(lost_bytes, e));
    std::map<FileIdentity, std::vector<const Entry *>> by_id, lost_by_id;
    std::map<std::string, const Entry *> named_here, lost_here; // the newest of each name
    for (const Entry &e : index) {
        if (std::binary_search(found_ids.begin(), found_ids.end(), e.id)) by_id[e.id].push_back(&e);
        if (e.directory == here) named_here[e.name] = &e;
    }
    for (const Entry &e : lost) {
        if (std::binary_search(found_ids.begin(), found_ids.end(), e.id))
            lost_by_id[e.id].push_back(&e);
        if (e.directory == here) lost_here[e.name] = &e;
    }

    RecordsByName records;
    std::vector<Candidate> candidates;
    for (const ListedFile &f : found) {
        long r = records.find(f.dos_name);
        if (r < 0) continue;
        candidates.push_back(
            {r, &f, birth_time(f.host_name), record_has_note(static_cast<std::size_t>(r))});
        Follow.known.emplace_back(f.dos_name);
    }
    std::set<long> overridden;
    std::size_t followed = 0;
    // A note by name gives way where the name last held another file and this file's own
    // note is in the index under a path it has left.
    for (const Candidate &c : candidates) {
        if (!c.had_note) continue;
        auto stored = named_here.find(c.file->host_name);
        std::optional<FollowFile> under_name;
        if (stored != named_here.end())
            under_name = FollowFile{stored->second->id, stored->second->born};
        if (!name_saw_another_file(under_name, c.seen())) continue;
        const Entry *from = moved_from(by_id[c.file->id], c, here);
        if (!from || from->note.empty()) continue;
        auto i = static_cast<std::size_t>(c.record);
        keep_unmatched_record(Files.record(i), Files.note(i), Files.NoteSize);
        put_note(i, from->note);
        overridden.insert(c.record);
        ++followed;
    }
    for (const Candidate &c : candidates) {
        if (c.had_note) continue;
        const Entry *from = moved_from(by_id[c.file->id], c, here);
        if (from && from->directory == here) {
            // The old name holds another file now: it keeps the note, unless its own file
            // took another one.
            ListedFile old;
            long r = dos_listed_by_host(from->name, old) ? records.find(old.dos_name) : -1;
            if (r >= 0 && record_has_note(static_cast<std::size_t>(r)) && !overridden.contains(r))
                from = nullptr;
        }
        if (!from) {
            auto same = lost_by_id.find(c.file->id);
            if (same != lost_by_id.end()) {
                std::vector<FollowFile> seen;
                for (const Entry *e : same->second)
                    seen.push_back({e->id, e->born});
                if (auto back = back_from_lost(seen, c.seen())) from = same->second[*back];
            }
        }
        if (!from) {
            auto named = lost_here.find(c.file->host_name);
            if (named != lost_here.end()) from = named->second;
        }
        if (!from || from->note.empty()) continue;
        put_note(static_cast<std::size_t>(c.record), from->note);
        ++followed;
    }
    Follow.followed = followed;
    return followed;
}

std::size_t followed_at_last_load() {
    return Follow.followed;
}

std::string followed_message(std::size_t count) {
    if (count == 1) return "1015 - 1 Note Followed Its File !";
    return "1015 - " + std::to_string(count) + " Notes Followed Their Files !";
}

void skip_following_once() {
    Follow.skip_once = true;
}

void remember_saved_notes() {
    std::string here;
    if (dos_get_current_directory(here) != 0) return;
    const std::string machine = machine_name();
    const std::int64_t now = wall_clock_seconds();
    // The noted files here, and those the two files know that have no note here now.
    std::set<std::string> known(Follow.known.begin(), Follow.known.end());
    std::vector<Entry> present;
    std::size_t present_bytes = 0; // past the index's cap the rest would go at once: not taken
    for (std::size_t i = 0; i < Files.EntryCount && Files.storage && present_bytes < MostStateBytes;
         ++i) {
        const std::uint8_t *record = Files.record(i);
        if (is_deleted_field(record)) continue;
        std::string dos = name_field_to_dos(record);
        bool noted = record_has_note(i);
        if (!noted && !known.contains(dos)) continue;
        ListedFile f;
        if (!dos_file_by_dos_name(dos.c_str(), f)) continue;
        Entry e;
        // A file gone since the listing is not remembered here: its inode may be another's.
        if (!path_identity_and_birth(f.host_name, e.id, e.born)) continue;
        e.time = now;
        e.machine = machine;
        e.directory = here;
        e.name = f.host_name;
        std::memcpy(e.field, record, NameFieldSize);
        if (noted) e.note = note_bytes(Files.note(i), Files.NoteSize);
        if (!storable(e)) continue;
        present_bytes += size_of(e);
        present.push_back(std::move(e));
    }
    auto is_here = [&](const Slice &e) { return e.machine == machine && e.directory == here; };
    // A directory the index knows nothing of, with nothing to remember, costs no write.
    if (present.empty() && Follow.unmatched.empty()) {
        std::string bytes;
        state_file_read(IndexFile, bytes);
        std::vector<Slice> index = scan(bytes, IndexMagic);
        if (std::none_of(index.begin(), index.end(), is_here)) return;
    }
    std::map<FileIdentity, std::int64_t> present_ids; // and their birth times
    std::set<std::string> present_names;
    for (const Entry &e : present) {
        present_ids[e.id] = e.born;
        present_names.insert(e.name);
    }
    auto is_present = [&](const FileIdentity &id, std::int64_t born) {
        auto p = present_ids.find(id);
        return p != present_ids.end() && same_birth(p->second, born);
    };

    std::map<std::string, Entry> was_here; // by name field: what the index knew of this directory
    std::map<FileIdentity, std::vector<Entry>> elsewhere; // the others, of this machine
    state_file_update(IndexFile, [&](std::string &bytes) {
        std::vector<Slice> kept;
        for (const Slice &s : scan(bytes, IndexMagic)) {
            if (!is_here(s)) {
                kept.push_back(s);
                continue;
            }
            Entry e = entry_of(bytes, s);
            was_here[std::string(reinterpret_cast<const char *>(e.field), NameFieldSize)] = e;
        }
        // Where the files of the dropped records are noted now, if anywhere.
        std::set<FileIdentity> dropped_ids;
        for (const UnmatchedRecord &u : Follow.unmatched) {
            auto seen =
                was_here.find(std::string(reinterpret_cast<const char *>(u.field), NameFieldSize));
            if (seen != was_here.end() && seen->second.id.known())
                dropped_ids.insert(seen->second.id);
        }
        for (const Slice &s : kept)
            if (s.machine == machine && dropped_ids.contains(s.id))
                elsewhere[s.id].push_back(entry_of(bytes, s));
        bytes = assemble(IndexMagic, bytes, kept, present);
        return true;
    });

    // The dropped records: each note went with its file (here, or to a place of the index that
    // holds it), or it is kept in the lost-and-found.
    std::vector<Entry> dropped;
    for (const UnmatchedRecord &u : Follow.unmatched) {
        Entry e;
        auto seen =
            was_here.find(std::string(reinterpret_cast<const char *>(u.field), NameFieldSize));
        if (seen != was_here.end()) {
            e.id = seen->second.id;
            e.born = seen->second.born;
            e.name = seen->second.name;
        } else {
            e.name = name_field_to_dos(u.field);
        }
        if (e.id.known()) {
            if (is_present(e.id, e.born)) continue;
            auto same = elsewhere.find(e.id);
            if (same != elsewhere.end() &&
                std::any_of(same->second.begin(), same->second.end(), [&](const Entry &x) {
                    return same_birth(x.born, e.born) && holds(x, e.id, e.born);
                }))
                continue;
        }
        e.time = now;
        e.machine = machine;
        e.directory = here;
        std::memcpy(e.field, u.field, NameFieldSize);
        e.note = u.note;
        if (storable(e)) dropped.push_back(std::move(e));
    }
    Follow.unmatched.clear();
    Follow.unmatched_bytes = 0;
    std::string lost_bytes;
    state_file_read(LostFile, lost_bytes);
    if (dropped.empty() && lost_bytes.size() <= MagicSize) return;
    std::set<std::string> dropped_paths;
    for (const Entry &d : dropped)
        dropped_paths.insert(d.path());
    state_file_update(LostFile, [&](std::string &bytes) {
        std::vector<Slice> lost = scan(bytes, LostMagic);
        std::size_t before = lost.size();
        std::erase_if(lost, [&](const Slice &e) {
            if (e.machine != machine) return false;
            if (e.id.known() && is_present(e.id, e.born)) return true; // here again
            if (e.directory != here) return false;
            std::string name(e.name);
            return present_names.contains(name) || dropped_paths.contains(join_path(here, name));
        });
        if (dropped.empty() && lost.size() == before) return false;
        bytes = assemble(LostMagic, bytes, lost, dropped);
        return true;
    });
}

int read_lost_notes(std::vector<LostNote> &out) {
    out.clear();
    std::string bytes;
    if (state_file_read(LostFile, bytes) != 0 && !bytes.empty()) return 1;
    for (const Entry &e : entries_of(bytes, LostMagic))
        out.push_back({e.path(), e.note, e.time});
    return 0;
}

int forget_lost_note(const std::string &path) {
    bool found = false;
    int failed = state_file_update(LostFile, [&](std::string &bytes) {
        std::vector<Slice> lost = scan(bytes, LostMagic);
        std::size_t before = lost.size();
        std::erase_if(lost, [&](const Slice &e) { return e.is_path(path); });
        found = lost.size() != before;
        if (!found) return false;
        bytes = assemble(LostMagic, bytes, lost, {});
        return true;
    });
    if (failed) return 1;
    return found ? 0 : -1;
}

namespace {

// The lost-and-found keeps the note for the file's next load in that directory.
int keep_for_later(const std::string &directory, const std::uint8_t *name_field,
                   const std::string &host_name, const std::string &note) {
    Entry e;
    e.machine = machine_name();
    e.directory = directory;
    e.name = host_name;
    path_identity(e.path(), e.id);
    e.born = birth_time(e.path());
    e.time = wall_clock_seconds();
    std::memcpy(e.field, name_field, NameFieldSize);
    e.note = note;
    if (!storable(e)) return 1;
    int failed = state_file_update(LostFile, [&](std::string &bytes) {
        std::vector<Slice> lost = scan(bytes, LostMagic);
        std::erase_if(lost, [&](const Slice &x) { return x.is_path(e.path()); });
        bytes = assemble(LostMagic, bytes, lost, {e});
        return true;
    });
    return failed ? 1 : -1;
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
    return 0;
}

void notes_follow_reset() {
    Follow = NotesFollowState{};
}

} // namespace tvx
