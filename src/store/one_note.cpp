#include "store/one_note.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ascii.h"
#include "platform/base/critical.h"
#include "platform/base/gallop.h"
#include "platform/base/text_mode.h"
#include "platform/fs/dos_comment.h"
#include "platform/fs/dos_disks.h"
#include "platform/fs/dos_handles.h"
#include "platform/fs/dos_listing.h"
#include "platform/fs/dos_names.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/file_identity.h"
#include "store/config_block.h"
#include "store/config_file.h"
#include "store/directory_state.h"
#include "store/file_table.h"
#include "store/name_sort.h"
#include "store/note_text.h"
#include "store/notes_db.h"
#include "store/notes_follow.h"
#include "store/notes_merge.h"
#include "store/notes_stream.h"

namespace tvx {

namespace {

// The bytes of a file as they are (the merge's digest of them): whether a file of the same
// stamp is the one read. 0 where it could not be read.
std::uint64_t raw_digest(int handle) {
    std::vector<std::uint8_t> chunk(NotesChunkSize);
    NotesDigest digest;
    if (dos_seek(handle, 0, SEEK_SET) != 0) return 0;
    for (;;) {
        const long r = dos_read(handle, chunk.data(), NotesChunkSize);
        if (r < 0) return 0;
        if (r == 0) return digest.sum();
        digest.add(chunk.data(), static_cast<std::size_t>(r));
    }
}

bool is_own_field(const std::uint8_t *field) {
    return std::memcmp(field, "TAMRO###.", 9) == 0;
}

// The listed file of a name field (upper-cased as a load matches it), or -1: the packed names
// are in byte order, and each search starts where the last one ended.
class PackedNames {
  public:
    explicit PackedNames(const DosListedNames &v) : v_(v) {}
    long find(const std::uint8_t *field) {
        std::uint8_t key[NameFieldSize];
        for (int k = 0; k < NameFieldSize; ++k)
            key[k] = static_cast<std::uint8_t>(ascii_upper(static_cast<char>(field[k])));
        // Mostly the next one: the database holds the records in the table's order.
        const std::size_t low = gallop_lower_bound(v_.count, next_, [&](std::size_t i) {
            return std::memcmp(at(i), key, NameFieldSize) < 0;
        });
        if (low == v_.count || std::memcmp(at(low), key, NameFieldSize) != 0) return -1;
        next_ = low + 1;
        return static_cast<long>(low);
    }
    const std::uint8_t *at(std::size_t i) const { return v_.packed + i * NameFieldSize; }

  private:
    const DosListedNames &v_;
    std::size_t next_ = 0;
};

// What the last read found, for the save of one note after it.
struct ReadState {
    bool for_set = false;
    std::size_t target = 0;
    std::uint8_t field[NameFieldSize] = {};
    std::string dos, host;
    int note_size = 0;
    std::uint64_t listing = 0, records = 0, target_part = 0;
    DosFileStamp stamp;
    std::uint64_t racy_digest = 0; // of a file read in the step of its last write: its bytes
    std::int64_t directory_changed_at = 0;
};
ReadState Read;

// The listed files without a note: whether any has a comment that a load would take as its
// note (and a save then write). Unsupported or failing comments are none, as the load has them.
bool unnoted_have_comments(const DosListedNames &view, const std::vector<bool> &noted) {
    constexpr std::size_t Batch = 4096;
    std::vector<std::string> names;
    std::vector<DosComment> comments;
    char dos[DosNameSize];
    for (std::size_t i = 0; i < view.count;) {
        names.clear();
        for (; i < view.count && names.size() < Batch; ++i) {
            if (noted[i]) continue;
            if (!dos_listed_dos_name(view.names + view.offsets[i], dos)) return true;
            names.emplace_back(dos);
        }
        if (names.empty()) continue;
        if (dos_get_comments(names, comments) != CommentDone) return false;
        for (const DosComment &c : comments)
            if (c.found) return true;
    }
    return false;
}

} // namespace

OneNote read_one_note(const std::string &base, std::string &note, bool for_set) {
    Read = ReadState{};
    std::size_t count = 0;
    if (base.empty() || dos_list_names(count) != 0 || count == 0) return OneNote::WholeLoad;
    if (load_config() != ConfigResult::Done) return OneNote::WholeLoad;
    // No database: no note of its own (its comment, or one that follows, is the load's).
    // A set takes the directory's lock at once or leaves the wait for it to the whole load.
    if (open_notes_db(for_set ? NotesLock::Take : NotesLock::None) != NotesOpen::Opened ||
        Directory.NotesHandle <= 0)
        return OneNote::WholeLoad;
    // A save writes the table's records in its order: that of the listed names only where the
    // table sorts by the whole name.
    const int order = Config ? Config->SortOrder : SortFullName;
    if (for_set && !sorts_by_full_name(order)) return OneNote::WholeLoad;
    const DosListedNames view = dos_listed_view();
    char dos[DosNameSize];
    if (!view.packed || !dos_listed_dos_name(base.c_str(), dos)) return OneNote::WholeLoad;
    // The keys of the listed names are the names themselves (no lower-case letter) in order.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t *p = view.packed + i * NameFieldSize;
        for (int k = 0; k < NameFieldSize; ++k)
            if (p[k] >= 'a' && p[k] <= 'z') return OneNote::WholeLoad;
        if (i > 0 && std::memcmp(p - NameFieldSize, p, NameFieldSize) >= 0)
            return OneNote::WholeLoad;
    }
    PackedNames names(view);
    std::uint8_t wanted[NameFieldSize];
    make_name_field(dos, wanted);
    const long target = names.find(wanted);
    if (target < 0 || name_field_to_dos(names.at(static_cast<std::size_t>(target))) != dos)
        return OneNote::WholeLoad;

    const int handle = Directory.NotesHandle;
    const DosFileStamp before = dos_handle_stamp(handle);
    const std::int64_t looked = dos_time_now_ns();
    std::string here;
    const std::int64_t directory_at =
        for_set && dos_get_current_directory(here) == 0 ? directory_changed(here) : 0;
    if (dos_seek(handle, 0, SEEK_SET) != 0) return OneNote::WholeLoad;
    // Nothing else hears of the bytes: no merge base is taken, as nothing is saved.
    std::vector<std::uint8_t> chunk(NotesChunkSize);
    NotesStream stream(handle, chunk.data());
    std::uint8_t header[2];
    if (stream.read(header, sizeof header) != sizeof header || header[0] == 0 ||
        header[0] != Files.NoteSize)
        return OneNote::WholeLoad;
    const int note_size = header[0];
    const std::size_t stored_size = static_cast<std::size_t>(note_size) + NoteOffset;
    std::vector<std::uint8_t> record(stored_size);
    std::vector<bool> seen(count), noted(count);
    std::uint64_t records = 0, target_part = 0;
    bool found = false;
    long last = -1; // the listed file of the last noted record
    for (PackedNames in_order(view);;) {
        const std::size_t n = stream.read(record.data(), stored_size);
        if (n == 0) break;
        if (n < stored_size) return OneNote::WholeLoad; // damaged: the load keeps it aside
        const std::uint8_t *stored_note = record.data() + NoteOffset;
        const bool blank = note_is_blank(stored_note, note_size);
        const long i = in_order.find(record.data());
        if (i < 0) {
            // A note of no listed file: the load keeps it for where it may have gone.
            if (!blank && std::memcmp(record.data(), DeletedNameField, NameFieldSize) != 0)
                return OneNote::WholeLoad;
            continue;
        }
        const auto k = static_cast<std::size_t>(i);
        if (seen[k]) return OneNote::WholeLoad; // two records of one name
        seen[k] = true;
        if (blank) continue;
        // A save writes the noted records in the table's order: a set here only where the
        // database holds them in that order already.
        if (for_set && i < last) return OneNote::WholeLoad;
        last = i;
        noted[k] = true;
        const std::uint64_t part = follow_record_part(names.at(k), stored_note, note_size);
        records += part;
        if (i == target) {
            target_part = part;
            note.assign(reinterpret_cast<const char *>(stored_note),
                        static_cast<std::size_t>(note_size));
            found = true;
        }
    }
    // A file changed while it was read is the load's to read again.
    if (!found || stream.failed() || !(dos_handle_stamp(handle) == before))
        return OneNote::WholeLoad;
    std::uint64_t listing = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (is_own_field(names.at(i))) continue;
        const char *host = view.names + view.offsets[i];
        listing += follow_listed_part(host, std::strlen(host), view.inodes[i]);
    }
    if (!follow_index_holds(listing, records)) return OneNote::WholeLoad;
    if (for_set) {
        if (directory_at == 0 || unnoted_have_comments(view, noted)) return OneNote::WholeLoad;
        // A stamp taken in the step of a write may hide another: the bytes tell, as the save
        // of a whole load looks at them.
        if (dos_stamp_is_racy(before, looked)) {
            Read.racy_digest = raw_digest(handle);
            if (Read.racy_digest == 0 || !(dos_handle_stamp(handle) == before))
                return OneNote::WholeLoad;
        }
        Read.for_set = true;
        Read.target = static_cast<std::size_t>(target);
        std::memcpy(Read.field, names.at(Read.target), NameFieldSize);
        Read.dos = dos;
        Read.host = view.names + view.offsets[Read.target];
        Read.note_size = note_size;
        Read.listing = listing;
        Read.records = records;
        Read.target_part = target_part;
        Read.stamp = before;
        Read.directory_changed_at = directory_at;
    }
    return OneNote::Found;
}

namespace {

// The database as the save of a table would write it: the header, then the noted records in
// order, each with the listed name field, a NUL and its note (the file's own note replaced),
// made from the file as it was read, a piece at a time.
class OneNoteContents final : public DosContents {
  public:
    OneNoteContents(int handle, const std::string &note) : handle_(handle), note_(note) {}
    std::size_t next(const std::uint8_t *&piece) override {
        piece = out_.data();
        std::size_t used = 0;
        if (!stream_) {
            stream_ = std::make_unique<NotesStream>(handle_, chunk_.data());
            in_order_ = std::make_unique<PackedNames>(view_);
            if (dos_seek(handle_, 0, SEEK_SET) != 0 || stream_->read(header_, 2) != 2)
                failed_ = true;
            if (failed_) return 0;
            const std::uint8_t header[2] = {
                header_[0],
                static_cast<std::uint8_t>(Config ? Config->SortOrder & 0xFF : SortFullName)};
            used = text_encode_into(header, sizeof header, out_.data());
        }
        const std::size_t size = static_cast<std::size_t>(Read.note_size) + NoteOffset;
        std::vector<std::uint8_t> record(size), written(size);
        while (used + 2 * size <= out_.size()) {
            const std::size_t n = stream_->read(record.data(), size);
            if (n == 0) {
                // Written meanwhile in place: not these bytes, the whole load's merge.
                if (!(dos_handle_stamp(handle_) == Read.stamp)) failed_ = true;
                break;
            }
            if (n < size) {
                failed_ = true;
                return 0;
            }
            const std::uint8_t *note = record.data() + NoteOffset;
            const long i = in_order_->find(record.data());
            if (i < 0 || note_is_blank(note, Read.note_size)) continue;
            std::memcpy(written.data(), in_order_->at(static_cast<std::size_t>(i)), NameFieldSize);
            written[NameFieldSize] = 0;
            if (static_cast<std::size_t>(i) == Read.target)
                std::memcpy(written.data() + NoteOffset, note_.data(), note_.size());
            else
                std::memcpy(written.data() + NoteOffset, note, size - NoteOffset);
            used += text_encode_into(written.data(), size, out_.data() + used);
        }
        if (stream_->failed()) failed_ = true;
        return used;
    }
    void restart() override {
        stream_.reset();
        in_order_.reset();
    }
    bool failed() const override { return failed_; }

  private:
    int handle_;
    const std::string &note_;
    DosListedNames view_ = dos_listed_view();
    std::vector<std::uint8_t> chunk_ = std::vector<std::uint8_t>(NotesChunkSize);
    std::unique_ptr<NotesStream> stream_;
    std::unique_ptr<PackedNames> in_order_;
    std::uint8_t header_[2] = {};
    std::vector<std::uint8_t> out_ = std::vector<std::uint8_t>(std::size_t(1) << 20);
    bool failed_ = false;
};

} // namespace

OneNoteSave save_one_note(const std::string &note, SaveOutcome &outcome) {
    outcome = SaveOutcome{};
    if (!Read.for_set || static_cast<int>(note.size()) != Read.note_size ||
        note_is_blank(reinterpret_cast<const std::uint8_t *>(note.data()), Read.note_size))
        return OneNoteSave::WholeLoad;
    Read.for_set = false;
    // Nothing moved meanwhile, the file as it was read and nobody writing it: else the whole
    // load and its merge.
    std::string here;
    if (dos_get_current_directory(here) != 0 ||
        directory_changed(here) != Read.directory_changed_at)
        return OneNoteSave::WholeLoad;
    const int h = dos_open_own(NotesFileName, DosReadOnlyMode);
    if (h < 0) return OneNoteSave::WholeLoad;
    const DosWriters writers = dos_probe_writers(h);
    const DosFileStamp now = dos_handle_stamp(h);
    const bool same = writers != DosWriters::Writer && now == Read.stamp &&
                      (Read.racy_digest == 0 || raw_digest(h) == Read.racy_digest);
    if (writers == DosWriters::None) dos_let_go_lease(h);
    dos_close(h);
    if (!same) return OneNoteSave::WholeLoad;
    OneNoteContents contents(Directory.NotesHandle, note);
    int handle = -1;
    if (dos_replace_file(NotesFileName, contents, &handle) != 0) {
        const int cause = errno;
        if (contents.failed()) return OneNoteSave::WholeLoad; // the old file stands
        if (CriticalErrorFlag == 'Y') CriticalErrorFlag = 'N';
        outcome.result = SaveResult::Failed;
        outcome.cause = cause;
        return OneNoteSave::Failed;
    }
    dos_close(Directory.NotesHandle);
    Directory.NotesHandle = handle;
    const std::uint64_t part = follow_record_part(
        Read.field, reinterpret_cast<const std::uint8_t *>(note.data()), Read.note_size);
    follow_one_saved(Read.dos, Read.host, Read.field, note, Read.listing,
                     Read.records - Read.target_part + part);
    return OneNoteSave::Saved;
}

} // namespace tvx
