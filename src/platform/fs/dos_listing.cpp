// The listing of the current directory with its 8.3 view, and the lookup of names and paths:
// a DOS name goes to the file the listing showed, else to a case-insensitive match.
#include "platform/fs/dos_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/ascii.h"
#include "platform/base/gallop.h"
#include "platform/base/host_seam.h"
#include "platform/base/memory.h"
#include "platform/fs/dos_disks.h"
#include "platform/fs/dos_safety.h"
#include "platform/fs/dosfs_internal.h"

namespace tvx {

using dosfs::Fs;
using dosfs::join;
using dosfs::ListedComment;
using dosfs::listing_is_current;
using dosfs::report_errno;
using dosfs::resolve_directory;
using dosfs::View;

namespace {

void finish_pending();
bool pending_lacks(const std::string &name);

bool exists_l(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The current directory's id, for a listing to be known as this directory's.
bool same_directory(const View &view) {
    struct stat st {};
    return stat(".", &st) == 0 && st.st_dev == view.dev && st.st_ino == view.ino;
}

// Whether a directory entry is of the kind a lookup wants: a directory, or (for a file) a regular
// file or a link to one, as the listing counts them. The entry's own type spares a stat.
bool is_wanted_kind(const std::string &dir, const dirent *e, bool want_dir) {
    if (e->d_type == DT_DIR) return want_dir;
    if (e->d_type == DT_REG) return !want_dir;
    struct stat st {};
    if (stat(join(dir, e->d_name).c_str(), &st) != 0) return false;
    return want_dir ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// The entry of dir that a DOS name stands for, by the collision rule over the entries of the
// wanted kind (as a Samba client would see them); "" when none. Only a name with a '~' can
// differ from every upper-cased host name, so nothing else is worth the reading and the sort.
template <class Reserved>
std::string find_by_dos_name(const std::string &dir, const std::string &name, bool want_dir,
                             Reserved reserved) {
    std::string dos = ascii_upper(name);
    if (dos.find('~') == std::string::npos || !dos_is_valid_83(dos)) return "";
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return "";
    std::vector<std::string> names;
    while (dirent *e = readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        if (is_wanted_kind(dir, e, want_dir) && !reserved(e->d_name)) names.emplace_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    std::vector<std::string> dos_names = dos_names_for_directory(names);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (dos_names[i] == dos) return names[i];
    return "";
}

// A component of dir: as typed if it exists, else its first case-insensitive match in byte
// order, else the entry of that DOS name (a directory when want_dir), skipping names that
// reserved() claims; "" when none.
template <class Reserved>
std::string find_component(const std::string &dir, const std::string &name, bool want_dir,
                           Reserved reserved) {
    std::string path = join(dir, name);
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && !reserved(name)) {
        if (!want_dir || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return name;
    }
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return "";
    std::string best;
    while (dirent *e = readdir(d)) {
        // Only a name of the same length can match; the others cost no string.
        if (std::strlen(e->d_name) != name.size()) continue;
        std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (!equal_ignoring_case(entry, name) || reserved(entry)) continue;
        if (!best.empty() && !(entry < best)) continue;
        if (want_dir) {
            struct stat est {};
            if (stat(join(dir, entry).c_str(), &est) != 0 || !S_ISDIR(est.st_mode)) continue;
        }
        best = entry;
    }
    closedir(d);
    if (!best.empty()) return best;
    return find_by_dos_name(dir, name, want_dir, reserved);
}

bool no_reserved(const std::string &) {
    return false;
}

// The home directory: $HOME when it is an absolute path, else the user database's; "" when
// neither gives one.
std::string home_directory() {
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return "";
}

} // namespace

// Resolves a directory path component by component; "" when a component is missing.
std::string dosfs::resolve_directory(const std::string &path, bool &ok) {
    ok = true;
    std::string cur;
    std::size_t i = 0;
    bool tilde = !path.empty() && path[0] == '~' && (path.size() == 1 || dos_is_separator(path[1]));
    std::string home = tilde ? home_directory() : "";
    if (!home.empty()) {
        cur = home;
        i = 1;
    } else if (!path.empty() && dos_is_separator(path[0])) {
        cur = "/";
    } else if (dos_get_current_directory(cur) != 0) {
        ok = false;
        return "";
    }
    while (i < path.size()) {
        std::size_t j = i;
        while (j < path.size() && !dos_is_separator(path[j]))
            ++j;
        std::string comp = path.substr(i, j - i);
        i = j + 1;
        if (comp.empty() || comp == ".") continue;
        if (comp == "..") {
            std::size_t slash = cur.find_last_of('/');
            cur = slash == 0 || slash == std::string::npos ? "/" : cur.substr(0, slash);
            continue;
        }
        std::string found = find_component(cur, comp, true, no_reserved);
        if (found.empty()) {
            ok = false;
            return "";
        }
        cur = join(cur, found);
    }
    return cur;
}

namespace {

// The first entry of the fresh listing (its files, then the other entries) that equals name
// but for the case of its letters, in byte order, skipping names reserved() claims; "" when
// none. The same answer as a pass over the directory, from the names the listing read.
template <class Reserved>
std::string find_in_listing(const View &view, const std::string &name, Reserved reserved) {
    std::string best;
    auto consider = [&](const char *entry, std::size_t length) {
        if (length != name.size()) return;
        std::string e(entry, length);
        if (!equal_ignoring_case(e, name) || (!best.empty() && !(e < best)) || reserved(e)) return;
        best = std::move(e);
    };
    for (std::size_t i = 0; i < view.count; ++i) {
        // The names lie back to back in the view's order.
        std::size_t length = i + 1 < view.count ? view.offsets[i + 1] - view.offsets[i] - 1
                                                : std::strlen(view.host(i));
        consider(view.host(i), length);
    }
    for (std::size_t at = 0; at < view.others.size();) {
        const char *entry = view.others.c_str() + at;
        std::size_t length = std::strlen(entry);
        consider(entry, length);
        at += length + 1;
    }
    return best;
}

// Whether an entry of the current directory is name in another letter case, asked of each
// of its spellings (name itself is known to be missing): a few lookups where the names of a
// large directory would take a while to read. -1 when name has too many letters for that.
int other_case_exists(const std::string &name) {
    constexpr std::size_t MostLetters = 10; // 1024 spellings
    std::vector<std::size_t> letters;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (ascii_upper(name[i]) != name[i] || (name[i] >= 'A' && name[i] <= 'Z'))
            letters.push_back(i);
    if (letters.size() > MostLetters) return -1;
    std::string spelling = name;
    for (std::size_t cases = 0; cases < (std::size_t{1} << letters.size()); ++cases) {
        for (std::size_t k = 0; k < letters.size(); ++k) {
            const char c = name[letters[k]];
            const char upper = ascii_upper(c), lower = static_cast<char>(upper - 'A' + 'a');
            spelling[letters[k]] = cases >> k & 1 ? upper : lower;
        }
        if (spelling != name && exists_l(spelling)) return 1;
    }
    return 0;
}

// A plain name (no directory part) in the current directory.
std::string resolve_plain(const std::string &name) {
    // A listing begun ahead has the directory's names: it is waited for rather than read twice,
    // but not where the answer is plain without the files' sizes: a file of its own DOS name
    // (that name is always its own), or no entry of that name in any letter case (only a name
    // with a '~' can be another file's DOS name).
    if (Fs.Pending) {
        if (exists_l(name)) {
            if (name == ascii_upper(name) && dos_is_valid_83(name)) return name;
        } else if (name.find('~') == std::string::npos) {
            const int other_case = other_case_exists(name);
            if (other_case == 0 || (other_case < 0 && pending_lacks(name))) return name;
        }
    }
    finish_pending();
    bool current = listing_is_current();
    const View &view = Fs.Listing;
    std::string dos = ascii_upper(name);
    if (current) {
        long i = view.find_dos(dos.c_str());
        if (i >= 0 && exists_l(view.host(static_cast<std::size_t>(i)))) return view.host(i);
    }
    // A file the listing shows under another DOS name is not this name.
    auto reserved = [&](const std::string &host) {
        if (!current) return false;
        long i = view.find_host(host.c_str());
        if (i < 0) return false;
        char shown[DosNameSize];
        view.dos_name(static_cast<std::size_t>(i), shown);
        return dos != shown;
    };
    std::string found;
    if (current && view.fresh) {
        if (exists_l(name) && !reserved(name)) return name;
        found = find_in_listing(view, name, reserved);
    } else {
        found = find_component(".", name, false, reserved);
    }
    if (!found.empty()) return found;
    if (exists_l(name)) return dos; // that spelling is another file's: a new one is upper case
    return name;
}

// A block from mem_realloc that grows by half again as much as it holds.
template <class T> struct Growing {
    T *data = nullptr;
    std::size_t size = 0, capacity = 0;
    ~Growing() { mem_free(data); }
    bool append(const T *items, std::size_t n) {
        if (size + n > capacity) {
            std::size_t want = std::max(size + n, capacity + capacity / 2 + 4096 / sizeof(T));
            auto *grown = static_cast<T *>(mem_realloc(data, want * sizeof(T)));
            if (!grown) return false;
            data = grown;
            capacity = want;
        }
        std::memcpy(data + size, items, n * sizeof(T));
        size += n;
        return true;
    }
    T *release() {
        T *d = data;
        data = nullptr;
        return d;
    }
};

// The type and size of the file a directory entry names, through a link: statx with only
// those fields where the kernel has it. False for a broken link or a vanished file. born: the
// entry's own birth time in nanoseconds as the same call gives it (0 where the file system keeps
// none), or -1 where the call did not examine the entry itself (a link, or no statx).
bool type_and_size(int dir_fd, const char *name, std::uint64_t inode, mode_t &mode,
                   std::uint64_t &size, std::int64_t &born) {
    static std::atomic<bool> no_statx = false; // the listing's threads share it
    born = -1;
    if (!no_statx) {
        constexpr unsigned Wanted = STATX_TYPE | STATX_SIZE;
        struct statx sx {};
        if (statx(dir_fd, name, 0, Wanted | STATX_INO | STATX_BTIME, &sx) == 0) {
            if ((sx.stx_mask & Wanted) == Wanted) {
                mode = sx.stx_mode;
                size = sx.stx_size;
                if ((sx.stx_mask & STATX_INO) && sx.stx_ino == inode)
                    born = sx.stx_mask & STATX_BTIME
                               ? static_cast<std::int64_t>(sx.stx_btime.tv_sec) * 1000000000 +
                                     sx.stx_btime.tv_nsec
                               : 0;
                return true;
            }
            // A file system that does not give them this way: stat as usual.
        } else if (errno != ENOSYS) {
            return false;
        } else {
            no_statx = true;
        }
    }
    struct stat st {};
    if (fstatat(dir_fd, name, &st, 0) != 0) return false;
    mode = st.st_mode;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

constexpr std::size_t EntryBufferSize = 256 * 1024; // a few thousand entries a read

// Eight bytes of a name from byte depth on, as an integer that compares as they do (the bytes
// after its end are zero), and the file it belongs to.
struct Chunk {
    std::uint64_t key;
    std::uint32_t file;
};

std::uint64_t chunk_at(const char *name, std::size_t depth) {
    std::uint64_t key = 0;
    int k = 0;
    for (const char *p = name + depth; k < 8 && *p; ++k, ++p)
        key = key << 8 | static_cast<unsigned char>(*p);
    return k ? key << (8 * (8 - k)) : 0;
}

// Sorts the chunks from depth on, each run of equal chunks by the next eight bytes: a name is
// read once for each eight bytes it shares with another, not at every comparison.
void sort_chunks(const char *names, const std::uint32_t *offsets, Chunk *chunks, std::size_t n,
                 std::size_t depth) {
    for (std::size_t i = 0; i < n; ++i)
        chunks[i].key = chunk_at(names + offsets[chunks[i].file], depth);
    std::sort(chunks, chunks + n, [](const Chunk &a, const Chunk &b) { return a.key < b.key; });
    for (std::size_t a = 0, b; a < n; a = b) {
        for (b = a + 1; b < n && chunks[b].key == chunks[a].key;)
            ++b;
        // Names that end inside the chunk are equal: only one of each is in a directory.
        if (b - a > 1 && (chunks[a].key & 0xFF) != 0)
            sort_chunks(names, offsets, chunks + a, b - a, depth + 8);
    }
}

// The files of order in byte order of their names. False when there was no memory for it.
bool sort_names(const char *names, const std::uint32_t *offsets, std::uint32_t *order,
                std::size_t n) {
    auto *chunks = static_cast<Chunk *>(mem_alloc(n * sizeof(Chunk)));
    if (!chunks) return false;
    for (std::size_t i = 0; i < n; ++i)
        chunks[i].file = order[i];
    sort_chunks(names, offsets, chunks, n, 0);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = chunks[i].file;
    mem_free(chunks);
    return true;
}

// Makes the view of the names read, in order of their DOS names: they are copied in that order
// into a block of their own, so that the list reads them front to back. False when the memory
// for it could not be had.
bool in_name_order(Growing<char> &names, Growing<std::uint32_t> &offsets,
                   const Growing<std::uint64_t> &inodes, const std::int64_t *births, View &view,
                   std::vector<ListedComment> &comments) {
    const std::size_t n = offsets.size;
    auto *order = static_cast<std::uint32_t *>(mem_alloc(n * sizeof(std::uint32_t)));
    auto *packed = static_cast<std::uint8_t *>(mem_alloc(n ? n * PackedNameSize : 1));
    std::vector<DosRenamed> renamed;
    if (!order || !packed ||
        !dos_name_directory(names.data, offsets.data, n, order, renamed, packed)) {
        mem_free(order);
        mem_free(packed);
        return false;
    }
    auto *sorted = static_cast<char *>(mem_alloc(names.size));
    auto *sorted_inodes = static_cast<std::uint64_t *>(mem_alloc(n * sizeof(std::uint64_t)));
    auto *sorted_births =
        births ? static_cast<std::int64_t *>(mem_alloc(n ? n * sizeof(std::int64_t) : 1)) : nullptr;
    if (!sorted || !sorted_inodes || (births && !sorted_births)) {
        mem_free(sorted);
        mem_free(sorted_inodes);
        mem_free(sorted_births);
        mem_free(order);
        mem_free(packed);
        return false;
    }
    // Each name is fetched a few names ahead of its turn: they are far apart in memory.
    constexpr std::size_t Ahead = 16;
    std::uint32_t at = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (k + Ahead < n) __builtin_prefetch(names.data + offsets.data[order[k + Ahead]]);
        const char *name = names.data + offsets.data[order[k]];
        std::size_t length = std::strlen(name) + 1;
        std::memcpy(sorted + at, name, length);
        sorted_inodes[k] = inodes.data[order[k]];
        if (births) sorted_births[k] = births[order[k]];
        // The old offsets are done with: they take the new place of each file.
        offsets.data[order[k]] = static_cast<std::uint32_t>(k);
        order[k] = at;
        at += static_cast<std::uint32_t>(length);
    }
    for (DosRenamed &r : renamed)
        r.index = offsets.data[r.index];
    for (ListedComment &c : comments)
        c.index = offsets.data[c.index];
    std::sort(comments.begin(), comments.end(),
              [](const ListedComment &a, const ListedComment &b) { return a.index < b.index; });
    std::sort(renamed.begin(), renamed.end(),
              [](const DosRenamed &a, const DosRenamed &b) { return a.index < b.index; });
    mem_free(names.release());
    mem_free(offsets.release());
    view.names = sorted;
    view.offsets = order;
    view.inodes = sorted_inodes;
    view.births = sorted_births;
    view.packed = packed;
    view.count = n;
    view.renamed = std::move(renamed);
    return true;
}

} // namespace

void dosfs::View::dos_name(std::size_t i, char name[DosNameSize]) const {
    auto r =
        std::lower_bound(renamed.begin(), renamed.end(), i,
                         [](const DosRenamed &x, std::size_t index) { return x.index < index; });
    if (r != renamed.end() && r->index == i) {
        std::memcpy(name, r->name, DosNameSize);
        return;
    }
    const char *h = host(i);
    dos_name_into(h, std::strlen(h), name);
}

void dosfs::View::packed_name(std::size_t i, std::uint8_t out[PackedNameSize]) const {
    if (packed) {
        std::memcpy(out, packed + i * PackedNameSize, PackedNameSize);
        return;
    }
    char name[DosNameSize];
    dos_name(i, name);
    dos_pack_name(name, out);
}

long dosfs::View::find_dos(const char *dos_name_wanted) const {
    std::uint8_t wanted[PackedNameSize], here[PackedNameSize];
    dos_pack_name(dos_name_wanted, wanted);
    char name[DosNameSize];
    // Lookups of the files in the list's order each start where the last one ended, and most
    // find their file there.
    if (next_lookup < count) {
        dos_name(next_lookup, name);
        if (!std::strcmp(name, dos_name_wanted)) return static_cast<long>(next_lookup++);
    }
    std::size_t at = gallop_lower_bound(count, next_lookup, [&](std::size_t k) {
        packed_name(k, here);
        return std::memcmp(here, wanted, PackedNameSize) < 0;
    });
    next_lookup = at;
    if (at == count) return -1;
    // A name that is no DOS name packs like a shorter one: only the same spelling is found.
    dos_name(at, name);
    if (std::strcmp(name, dos_name_wanted) != 0) return -1;
    next_lookup = at + 1;
    return static_cast<long>(at);
}

long dosfs::View::find_host(const char *host_name) const {
    // Under its own DOS name, unless the collision rule gave it another.
    char name[DosNameSize];
    dos_name_into(host_name, std::strlen(host_name), name);
    long i = find_dos(name);
    if (i >= 0 && !std::strcmp(host(static_cast<std::size_t>(i)), host_name)) return i;
    for (const DosRenamed &r : renamed)
        if (!std::strcmp(host(r.index), host_name)) return r.index;
    return -1;
}

bool dosfs::View::in_host_order(std::uint32_t *order) const {
    for (std::size_t i = 0; i < count; ++i)
        order[i] = static_cast<std::uint32_t>(i);
    return sort_names(names, offsets, order, count);
}

dosfs::View &dosfs::View::operator=(View &&other) noexcept {
    if (this == &other) return *this;
    mem_free(names);
    mem_free(offsets);
    mem_free(inodes);
    mem_free(births);
    mem_free(packed);
    valid = other.valid;
    dev = other.dev;
    ino = other.ino;
    names = std::exchange(other.names, nullptr);
    offsets = std::exchange(other.offsets, nullptr);
    inodes = std::exchange(other.inodes, nullptr);
    births = std::exchange(other.births, nullptr);
    packed = std::exchange(other.packed, nullptr);
    count = std::exchange(other.count, 0);
    next_lookup = std::exchange(other.next_lookup, 0);
    renamed = std::move(other.renamed);
    comments = std::move(other.comments);
    comments_read = std::exchange(other.comments_read, false);
    fresh = std::exchange(other.fresh, false);
    others = std::move(other.others);
    error = std::exchange(other.error, 0);
    total_size = std::exchange(other.total_size, 0);
    other.valid = false;
    return *this;
}

dosfs::View::~View() {
    mem_free(names);
    mem_free(offsets);
    mem_free(inodes);
    mem_free(births);
    mem_free(packed);
}

namespace {

// What the threads of a listing find of their share of the names.
struct Examined {
    std::uint64_t size = 0;
    std::vector<ListedComment> comments;
};

// Examines the names first to last: keep[i] says whether name i is a regular file (or a link
// to one); its size is summed and its comment read, by the name relative to the current
// directory, which is the listed one.
void examine(int dir_fd, const char *names, const std::uint32_t *offsets,
             const std::uint64_t *inodes, std::size_t first, std::size_t last, std::uint8_t *keep,
             std::int64_t *births, std::atomic<bool> &no_comments, Examined &found) {
    std::string text;
    for (std::size_t i = first; i < last; ++i) {
        const char *name = names + offsets[i];
        mode_t mode = 0;
        std::uint64_t size = 0;
        keep[i] = type_and_size(dir_fd, name, inodes[i], mode, size, births[i]) && S_ISREG(mode);
        if (!keep[i]) continue;
        found.size += size;
        if (no_comments.load(std::memory_order_relaxed)) continue;
        if (dosfs::read_comment(name, text) >= 0) {
            found.comments.push_back({static_cast<std::uint32_t>(i), text});
        } else if (errno == EOPNOTSUPP || errno == ENOTSUP || errno == EACCES) {
            // None on this file system (or none to be had here): the pick-up asks again itself.
            no_comments = true;
        }
    }
}

// A thread for each so many names: one costs about what a few dozen files do. The two calls a
// file are the load's cost (on tmpfs each about as dear as the other); eight threads take a
// million files in about a fifth of the time one does.
constexpr std::size_t NamesPerThread = 256;
constexpr unsigned MaxThreads = 8;

// examine() over every name, by a few threads each taking a slice of them. The sizes summed
// into total, the comments found (with_comments) into comments in order of the names; false
// when they were not read or some thread met a file system without comments.
bool examine_all(int dir_fd, const char *names, const std::uint32_t *offsets,
                 const std::uint64_t *inodes, std::size_t n, std::uint8_t *keep,
                 std::int64_t *births, bool with_comments, std::uint64_t &total,
                 std::vector<ListedComment> &comments) {
    std::atomic<bool> no_comments = !with_comments;
    std::vector<Examined> found(MaxThreads);
    dosfs::in_slices(n, [&](unsigned slice, std::size_t first, std::size_t last) {
        examine(dir_fd, names, offsets, inodes, first, last, keep, births, no_comments,
                found[slice]);
    });
    total = 0;
    comments.clear();
    for (Examined &f : found) {
        total += f.size;
        for (ListedComment &c : f.comments)
            comments.push_back(std::move(c));
    }
    std::sort(comments.begin(), comments.end(),
              [](const ListedComment &a, const ListedComment &b) { return a.index < b.index; });
    return !no_comments;
}

// The notes file named by the room that owns it (dos_name_notes_file), or nullptr.
constinit const char *NotesFile = nullptr;
constinit int NoteRecordOverhead = 0;

// Whether the notes file among the names holds a record for at least half of the n names: then
// most files take their note from it, and a comment is read only for a file left without one
// (dos_get_comments), not for each file here. Its header's first byte is the note length.
bool notes_cover_most(int dir_fd, const char *names, const std::uint32_t *offsets, std::size_t n) {
    if (!NotesFile || n == 0) return false;
    const std::size_t length = std::strlen(NotesFile);
    for (std::size_t i = 0; i < n; ++i) {
        const char *name = names + offsets[i];
        if (std::strlen(name) != length || !equal_ignoring_case(name, NotesFile)) continue;
        int fd = openat(dir_fd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) return false;
        struct stat st {};
        std::uint8_t note_size = 0;
        const bool read = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                          pread(fd, &note_size, 1, 0) == 1 && note_size > 0;
        close(fd);
        if (!read || st.st_size < 2) return false;
        const auto records = static_cast<std::uint64_t>(st.st_size - 2) /
                             (static_cast<std::uint64_t>(note_size) + NoteRecordOverhead);
        return 2 * records >= n;
    }
    return false;
}

} // namespace

void dosfs::in_slices(std::size_t n,
                      const std::function<void(unsigned, std::size_t, std::size_t)> &work) {
    unsigned threads = static_cast<unsigned>(
        std::min<std::size_t>(MaxThreads, std::max<std::size_t>(1, n / NamesPerThread)));
    threads = std::min(threads, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> helpers;
    const std::size_t slice = (n + threads - 1) / threads;
    auto first_of = [&](std::size_t t) { return std::min(n, slice * t); };
    unsigned started = 1;
    for (; started < threads; ++started) {
        try {
            helpers.emplace_back(work, started, first_of(started), first_of(started + 1));
        } catch (const std::system_error &) {
            break; // no thread to be had: this one takes the slices left
        }
    }
    work(0, 0, first_of(1));
    work(0, first_of(started), n);
    for (std::thread &h : helpers)
        h.join();
}

void dos_name_notes_file(const char *dos_name, int record_overhead) {
    NotesFile = dos_name;
    NoteRecordOverhead = record_overhead;
}

namespace {

// The names a listing on a thread of its own has read, lent to the main thread's lookups while
// the files are examined: as they came from the directory, the directories' among them.
struct NamesRead {
    std::mutex lock;
    std::condition_variable changed;
    bool ready = false; // the names may be read
    bool over = false;  // they are no longer to be had (or never were): no use waiting
    const char *names = nullptr;
    const std::uint32_t *offsets = nullptr;
    std::size_t count = 0;
    const std::string *others = nullptr;

    void lend(const char *n, const std::uint32_t *o, std::size_t c, const std::string *d) {
        std::lock_guard<std::mutex> hold(lock);
        names = n;
        offsets = o;
        count = c;
        others = d;
        ready = true;
        changed.notify_all();
    }
    void take_back() {
        std::lock_guard<std::mutex> hold(lock);
        ready = false;
        over = true;
        changed.notify_all();
    }
};

// The view known as the directory's own, which the lookups take.
int finish_view(int dir_fd, View &view) {
    struct stat here {};
    if (fstat(dir_fd, &here) == 0) {
        view.valid = true;
        view.dev = here.st_dev;
        view.ino = here.st_ino;
    }
    return 0;
}

// Lists the directory open as dir_fd, which is the current directory, into view. 0; 1 when it
// could not be read (view.error the errno); 2 when there was no memory (view.error -1). With
// names_only no file is examined: the entry's own type tells a regular file, and only a link or
// an entry of no given type is looked at (no size summed, no comment read).
int scan(int dir_fd, View &view, NamesRead *lent = nullptr, bool names_only = false) {
    // Only the names, their inodes (which the entries carry) and the sum of the sizes are kept:
    // one flat block of names, one of offsets, one of inodes.
    Growing<char> names;
    Growing<std::uint32_t> offsets;
    Growing<std::uint64_t> inodes;
    std::string others;
    struct TakeBack {
        NamesRead *lent;
        ~TakeBack() {
            if (lent) lent->take_back();
        }
    } take_back{lent};
    auto *buffer = static_cast<char *>(mem_alloc(EntryBufferSize));
    bool no_memory = !buffer;
    long got = 0;
    while (!no_memory && (got = getdents64(dir_fd, buffer, EntryBufferSize)) > 0) {
        for (long at = 0; at < got && !no_memory;) {
            const auto *e = reinterpret_cast<const dirent64 *>(buffer + at);
            at += e->d_reclen;
            const char *name = e->d_name;
            if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
            if (e->d_type == DT_DIR) {
                others.append(name, std::strlen(name) + 1);
                continue;
            }
            // The program's own temporary files are not listed; those a killed program left go.
            if (dosfs::is_temp_name(name)) {
                dosfs::remove_if_stale(dir_fd, name);
                continue;
            }
            if (names_only && e->d_type != DT_REG) {
                mode_t mode = 0;
                std::uint64_t size = 0;
                std::int64_t born = 0;
                const bool looked = (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) &&
                                    type_and_size(dir_fd, name, e->d_ino, mode, size, born);
                if (!looked || !S_ISREG(mode)) {
                    others.append(name, std::strlen(name) + 1);
                    continue;
                }
            }
            auto offset = static_cast<std::uint32_t>(names.size);
            std::uint64_t inode = e->d_ino;
            no_memory = names.size > std::numeric_limits<std::uint32_t>::max() - 256 ||
                        !offsets.append(&offset, 1) || !inodes.append(&inode, 1) ||
                        !names.append(name, std::strlen(name) + 1);
        }
    }
    // A read that fails part way (an I/O error) is no end of the directory.
    int read_error = !no_memory && got < 0 ? errno : 0;
    mem_free(buffer);
    if (no_memory) {
        view.error = -1;
        return 2;
    }
    if (read_error) {
        view.error = read_error;
        return 1;
    }
    const std::size_t n = offsets.size;
    if (lent) lent->lend(names.data, offsets.data, n, &others);
    if (names_only) {
        std::vector<ListedComment> none;
        if (!in_name_order(names, offsets, inodes, nullptr, view, none)) {
            view.error = -1;
            return 2;
        }
        view.others = std::move(others);
        return finish_view(dir_fd, view);
    }
    auto *keep = static_cast<std::uint8_t *>(mem_alloc(n ? n : 1));
    // The files' birth times, which the same statx gives: what the notes that follow their
    // files know a file by, besides its inode (dosfs::View::births).
    auto *births = static_cast<std::int64_t *>(mem_alloc(n ? n * sizeof(std::int64_t) : 1));
    if (!keep || !births) {
        mem_free(keep);
        mem_free(births);
        view.error = -1;
        return 2;
    }
    std::vector<ListedComment> comments;
    std::uint64_t total = 0;
    const bool with_comments = !notes_cover_most(dir_fd, names.data, offsets.data, n);
    bool comments_read = examine_all(dir_fd, names.data, offsets.data, inodes.data, n, keep, births,
                                     with_comments, total, comments);
    // The names are about to move: the lookups wait for the listing from here on.
    if (lent) lent->take_back();
    take_back.lent = nullptr;
    // Only the regular files stay; the comments move with them.
    std::size_t kept = 0, c = 0;
    for (std::size_t i = 0; i < n; ++i) {
        while (c < comments.size() && comments[c].index < i)
            ++c;
        if (!keep[i]) {
            const char *name = names.data + offsets.data[i];
            others.append(name, std::strlen(name) + 1);
            continue;
        }
        for (std::size_t k = c; k < comments.size() && comments[k].index == i; ++k)
            comments[k].index = static_cast<std::uint32_t>(kept);
        inodes.data[kept] = inodes.data[i];
        births[kept] = births[i];
        offsets.data[kept++] = offsets.data[i];
    }
    mem_free(keep);
    offsets.size = kept;
    inodes.size = kept;
    if (!comments_read) comments.clear();
    bool sorted = in_name_order(names, offsets, inodes, births, view, comments);
    mem_free(births);
    if (!sorted) {
        view.error = -1;
        return 2;
    }
    view.comments = std::move(comments);
    view.comments_read = comments_read;
    view.others = std::move(others);
    view.total_size = total;
    return finish_view(dir_fd, view);
}

} // namespace

// A listing on a thread of its own, and what it made.
struct dosfs::PendingListing {
    int dir_fd = -1;
    int status = 0;
    View view;
    NamesRead names_read;
    std::thread worker;
};

void dosfs::end_pending(PendingListing *pending) {
    if (!pending) return;
    if (pending->worker.joinable()) pending->worker.join();
    if (pending->dir_fd >= 0) close(pending->dir_fd);
    delete pending;
}

namespace {

// Waits for the listing begun ahead and makes it the current one, fresh; the lookups and the
// next dos_list_directory take it from there.
void finish_pending() {
    if (!Fs.Pending) return;
    auto pending = std::move(Fs.Pending);
    if (pending->worker.joinable()) pending->worker.join();
    View &view = pending->view;
    view.fresh = true;
    if (pending->status != 0) {
        // Kept as the failure for the load to report; no names to look up.
        view.valid = false;
        if (view.error == 0) view.error = EIO;
    }
    Fs.Listing = std::move(view);
}

// Whether the names the listing begun ahead has read hold no entry that is name in any letter
// case; false when they cannot tell (read no longer, or none to be had).
bool pending_lacks(const std::string &name) {
    NamesRead &n = Fs.Pending->names_read;
    std::unique_lock<std::mutex> hold(n.lock);
    n.changed.wait(hold, [&] { return n.ready || n.over; });
    if (!n.ready) return false;
    auto same = [&](const char *entry, std::size_t length) {
        return length == name.size() && equal_ignoring_case(std::string(entry, length), name);
    };
    for (std::size_t i = 0; i < n.count; ++i) {
        const char *entry = n.names + n.offsets[i];
        std::size_t length =
            i + 1 < n.count ? n.offsets[i + 1] - n.offsets[i] - 1 : std::strlen(entry);
        if (same(entry, length)) return false;
    }
    for (std::size_t at = 0; at < n.others->size();) {
        const char *entry = n.others->c_str() + at;
        std::size_t length = std::strlen(entry);
        if (same(entry, length)) return false;
        at += length + 1;
    }
    return true;
}

} // namespace

bool dosfs::listing_is_current() {
    return Fs.Listing.valid && same_directory(Fs.Listing);
}

void dos_begin_listing(bool in_background) {
    Fs.Pending.reset();
    Fs.Listing = View{};
    auto *pending = new (std::nothrow) dosfs::PendingListing;
    if (!pending) return;
    Fs.Pending.reset(pending);
    pending->dir_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pending->dir_fd < 0) {
        pending->status = 1;
        pending->view.error = errno;
        pending->names_read.take_back();
        return;
    }
    // The directory's handle is given back at once: the load may need every other one.
    auto run = [pending] {
        pending->status = scan(pending->dir_fd, pending->view, &pending->names_read);
        close(pending->dir_fd);
        pending->dir_fd = -1;
    };
    if (in_background) {
        try {
            pending->worker = std::thread(run);
            return;
        } catch (const std::system_error &) {
            // No thread to be had: the listing is made here and now.
        }
    }
    run();
}

int dos_list_directory(std::size_t &count, std::uint64_t &total_size) {
    count = 0;
    total_size = 0;
    finish_pending();
    View view;
    int status = 0;
    // A listing begun ahead for this directory is taken as it is, once.
    const bool taken =
        Fs.Listing.fresh && (Fs.Listing.valid ? same_directory(Fs.Listing) : Fs.Listing.error != 0);
    if (taken) {
        view = std::move(Fs.Listing);
        status = view.error == -1 ? 2 : view.error ? 1 : 0;
    } else {
        Fs.Listing = View{};
        int dir_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir_fd < 0) {
            report_errno();
            return 1;
        }
        status = scan(dir_fd, view);
        close(dir_fd);
    }
    Fs.Listing = View{};
    if (status == 2) return 2;
    if (status == 1) {
        errno = view.error;
        report_errno();
        return 1;
    }
    view.fresh = false;
    view.others.clear();
    view.others.shrink_to_fit();
    count = view.count;
    total_size = view.total_size;
    Fs.Listing = std::move(view);
    return 0;
}

int dos_list_names(std::size_t &count) {
    count = 0;
    Fs.Pending.reset();
    Fs.Listing = View{};
    if (seam::names_alone_refused()) {
        errno = ENOMEM;
        return 2;
    }
    int dir_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return 1;
    View view;
    const int status = scan(dir_fd, view, nullptr, true);
    close(dir_fd);
    if (status != 0) {
        errno = view.error == -1 ? ENOMEM : view.error;
        return status;
    }
    // Fresh: the look-ups of the options and notes files take its names, as a load's do.
    view.fresh = true;
    count = view.count;
    Fs.Listing = std::move(view);
    return 0;
}

DosListedNames dos_listed_view() {
    const View &view = Fs.Listing;
    if (!dosfs::listing_is_current() || !view.packed || !view.inodes) return {};
    return {view.names, view.offsets, view.inodes, view.packed, view.count};
}

int dos_check_listing() {
    int dir_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return errno;
    char buffer[4096];
    int e = getdents64(dir_fd, buffer, sizeof buffer) < 0 ? errno : 0;
    close(dir_fd);
    return e;
}

bool dos_listed_names(std::uint8_t *out, std::size_t stride, bool in_name_order) {
    View &view = Fs.Listing;
    auto *order = in_name_order
                      ? nullptr
                      : static_cast<std::uint32_t *>(mem_alloc(view.count * sizeof(std::uint32_t)));
    if (!in_name_order && (!order || !view.in_host_order(order))) {
        mem_free(order);
        return false;
    }
    // The names the listing's naming packed are taken as they are; the names are far apart in
    // memory in the listing's order: each is fetched a few names ahead of its turn.
    constexpr std::size_t Ahead = 16;
    for (std::size_t k = 0; k < view.count; ++k) {
        std::size_t i = order ? order[k] : k;
        if (order && k + Ahead < view.count) {
            const std::size_t ahead = order[k + Ahead];
            __builtin_prefetch(view.packed
                                   ? view.packed + ahead * PackedNameSize
                                   : reinterpret_cast<const std::uint8_t *>(view.host(ahead)));
        }
        view.packed_name(i, out + k * stride);
    }
    mem_free(order);
    // The table holds them now.
    mem_free(view.packed);
    view.packed = nullptr;
    return true;
}

const char *dos_listed_host(const char *dos_name) {
    long i = Fs.Listing.find_dos(dos_name);
    return i >= 0 ? Fs.Listing.host(static_cast<std::size_t>(i)) : nullptr;
}

bool dos_listed_dos_name(const char *host_name, char dos_name[DosNameSize]) {
    long i = Fs.Listing.find_host(host_name);
    if (i < 0) return false;
    Fs.Listing.dos_name(static_cast<std::size_t>(i), dos_name);
    return true;
}

std::string dos_resolve(const std::string &dos_name) {
    std::size_t sep = dos_last_separator(dos_name);
    if (sep == std::string::npos) return resolve_plain(dos_name);
    std::string base = dos_name.substr(sep + 1);
    bool ok;
    std::string dir = resolve_directory(dos_name.substr(0, sep + 1), ok);
    if (!ok) return dos_name; // a directory that is not there: the name fails as it is
    if (base.empty()) return dir;
    std::string found = find_component(dir, base, false, no_reserved);
    return join(dir, found.empty() ? base : found);
}

void dos_name_earlier_temp_bases(const char *const *bases, std::size_t count) {
    dosfs::name_earlier_temp_bases(bases, count);
}

std::string dos_name_in_directory(const std::string &dir, const std::string &host_name) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            if (dosfs::is_temp_name(e->d_name)) continue;
            if (is_wanted_kind(dir, e, false)) names.emplace_back(e->d_name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> dos_names = dos_names_for_directory(names);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == host_name) return dos_names[i];
    char name[DosNameSize];
    dos_name_into(host_name.c_str(), host_name.size(), name);
    return name;
}

int dos_resolve_typed(const std::string &typed, std::string &host) {
    host.clear();
    std::size_t sep = dos_last_separator(typed);
    std::string base = sep == std::string::npos ? typed : typed.substr(sep + 1);
    std::string dir_part = sep == std::string::npos ? "" : typed.substr(0, sep + 1);
    // A final "~" (alone), "." or ".." is a directory, never a file to look up.
    if (base == "~" && sep == std::string::npos) {
        dir_part = "~";
        base.clear();
    } else if (base == "." || base == "..") {
        dir_part += base;
        base.clear();
    }
    bool ok;
    std::string dir = resolve_directory(dir_part, ok);
    if (!ok) return 1;
    if (base.empty()) {
        host = dir;
        return 0;
    }
    std::string found = find_component(dir, base, false, no_reserved);
    host = join(dir, found.empty() ? ascii_upper(base) : found);
    return found.empty() ? -1 : 0;
}

} // namespace tvx
