#include "store/one_note.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/ascii.h"
#include "platform/base/gallop.h"
#include "platform/base/text_mode.h"
#include "platform/fs/dos_handles.h"
#include "platform/fs/dos_listing.h"
#include "platform/fs/dos_names.h"
#include "platform/fs/dos_stamp.h"
#include "store/config_file.h"
#include "store/directory_state.h"
#include "store/file_table.h"
#include "store/note_text.h"
#include "store/notes_db.h"
#include "store/notes_follow.h"

namespace tvx {

namespace {

constexpr std::size_t ChunkSize = 65536;

// The database's data bytes from its start, a chunk at a time, the DOS text-mode translation
// undone; nothing else hears of them (no merge base is taken: nothing is saved).
class Stream {
  public:
    explicit Stream(int handle) : handle_(handle) {}
    std::size_t read(std::uint8_t *out, std::size_t n) {
        std::size_t got = 0;
        while (got < n) {
            if (at_ == end_of_chunk_ && !refill()) {
                got += decoder_.finish(out + got);
                break;
            }
            got += decoder_.decode(at_, end_of_chunk_, out + got, n - got);
        }
        return got;
    }
    bool failed() const { return failed_; }

  private:
    bool refill() {
        if (end_) return false;
        long r = dos_read(handle_, chunk_.data(), ChunkSize);
        if (r <= 0) {
            failed_ = r < 0;
            end_ = true;
            return false;
        }
        at_ = chunk_.data();
        end_of_chunk_ = at_ + r;
        return true;
    }
    int handle_;
    std::vector<std::uint8_t> chunk_ = std::vector<std::uint8_t>(ChunkSize);
    const std::uint8_t *at_ = nullptr, *end_of_chunk_ = nullptr;
    TextDecoder decoder_;
    bool end_ = false, failed_ = false;
};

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

} // namespace

OneNote read_one_note(const std::string &base, std::string &note) {
    std::size_t count = 0;
    if (base.empty() || dos_list_names(count) != 0 || count == 0) return OneNote::WholeLoad;
    if (load_config() != ConfigResult::Done) return OneNote::WholeLoad;
    // No database: no note of its own (its comment, or one that follows, is the load's).
    if (open_notes_db(NotesLock::None) != NotesOpen::Opened || Directory.NotesHandle <= 0)
        return OneNote::WholeLoad;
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
    if (dos_seek(handle, 0, SEEK_SET) != 0) return OneNote::WholeLoad;
    Stream stream(handle);
    std::uint8_t header[2];
    if (stream.read(header, sizeof header) != sizeof header || header[0] == 0 ||
        header[0] != Files.NoteSize)
        return OneNote::WholeLoad;
    const int note_size = header[0];
    const std::size_t stored_size = static_cast<std::size_t>(note_size) + NoteOffset;
    std::vector<std::uint8_t> record(stored_size);
    std::vector<bool> seen(count);
    std::uint64_t records = 0;
    bool found = false;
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
        records += follow_record_part(names.at(k), stored_note, note_size);
        if (i == target) {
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
    return follow_index_holds(listing, records) ? OneNote::Found : OneNote::WholeLoad;
}

} // namespace tvx
