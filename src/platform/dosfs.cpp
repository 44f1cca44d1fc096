// The DOS file services over POSIX: the listing and its 8.3 view, name lookups, handles,
// attributes, the atomic replace, disk figures and the current directory.
#include "platform/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include "platform/critical.h"

namespace tvx {
namespace {

constexpr const char *DosAttribName = "user.DOSATTRIB";
constexpr int FirstHandle = 5; // DOS gives the first free handle after the standard five
// The bits that may come from the extended attribute or be written to it; others are masked away.
constexpr std::uint8_t AttributeMask = DosReadOnly | DosHidden | DosSystem | DosArchive;

// The 8.3 view of the directory last listed.
struct View {
    bool valid = false;
    // Device and inode identify the listed directory, so a change of directory makes the view
    // stale without anyone having to clear it.
    dev_t dev = 0;
    ino_t ino = 0;
    std::unordered_map<std::string, std::string> by_dos;  // DOS name -> host name
    std::unordered_map<std::string, std::string> by_host; // host name -> DOS name, on demand
    bool by_host_built = false;
};

// Shared by the listing, which replaces it whole, and the name lookups, which read it and fill in
// by_host.
View Listing;
std::vector<int> Handles; // fd of handle FirstHandle + i, or -1
int InjectedErrno = 0;

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

std::string upper_ascii(const std::string &s) {
    std::string out = s;
    for (char &c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

bool equal_ignoring_case(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

bool exists_l(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string join(const std::string &dir, const std::string &name) {
    // Names in the current directory stay bare, in the same form as the host names kept in
    // Listing.
    if (dir.empty() || dir == ".") return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Reports a failed host call: a critical error runs the handler; errno is kept.
void report_errno() {
    int e = errno;
    critical_check_errno(e);
    errno = e;
}

// Tells only whether the current directory is the listed one. Files that came or went since are
// not noticed, so a name taken from the view still has to be checked on disk.
bool listing_is_current() {
    if (!Listing.valid) return false;
    struct stat st {};
    return stat(".", &st) == 0 && st.st_dev == Listing.dev && st.st_ino == Listing.ino;
}

// A component of dir: as typed if it exists, else its first case-insensitive match in byte
// order (a directory when want_dir), skipping names that reserved() claims; "" when none.
template <class Reserved>
std::string find_component(const std::string &dir, const std::string &name, bool want_dir,
                           Reserved reserved) {
    std::string path = join(dir, name);
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && !reserved(name)) {
        // The second stat follows links, so a link to a directory passes as a directory.
        if (!want_dir || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return name;
    }
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return "";
    std::string best;
    while (dirent *e = readdir(d)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (!equal_ignoring_case(entry, name) || reserved(entry)) continue;
        // readdir gives no useful order, so the smallest match is kept: for "readme", "README"
        // wins over "Readme" because E sorts before e. Testing this before want_dir saves a stat
        // for entries that could not win.
        if (!best.empty() && !(entry < best)) continue;
        if (want_dir) {
            struct stat est {};
            if (stat(join(dir, entry).c_str(), &est) != 0 || !S_ISDIR(est.st_mode)) continue;
        }
        best = entry;
    }
    closedir(d);
    return best;
}

// Resolves a directory path component by component; "" when a component is missing.
std::string resolve_directory(const std::string &path, bool &ok) {
    ok = true;
    std::string cur;
    std::size_t i = 0;
    if (!path.empty() && is_separator(path[0])) {
        // i stays at 0: the leading separator then yields an empty component, which the loop
        // skips.
        cur = "/";
    } else if (dos_get_current_directory(cur) != 0) {
        ok = false;
        return "";
    }
    while (i < path.size()) {
        std::size_t j = i;
        while (j < path.size() && !is_separator(path[j]))
            ++j;
        std::string comp = path.substr(i, j - i);
        // Steps over the separator; after the last component i is one past the size, which ends
        // the loop.
        i = j + 1;
        if (comp.empty() || comp == ".") continue;
        if (comp == "..") {
            std::size_t slash = cur.find_last_of('/');
            // The parent is found by cutting the text, so "/a/b" gives "/a", and both "/a" and "/"
            // give "/". After a component that is a link, ".." therefore goes back to the
            // directory holding the link, not to the parent of its target.
            cur = slash == 0 || slash == std::string::npos ? "/" : cur.substr(0, slash);
            continue;
        }
        std::string found =
            find_component(cur, comp, true, [](const std::string &) { return false; });
        if (found.empty()) {
            ok = false;
            return "";
        }
        cur = join(cur, found);
    }
    return cur;
}

// A plain name (no directory part) in the current directory.
std::string resolve_plain(const std::string &name) {
    bool current = listing_is_current();
    std::string dos = upper_ascii(name);
    if (current) {
        auto it = Listing.by_dos.find(dos);
        // The file may have gone since the listing, so the entry counts only while something
        // stands at its host name.
        if (it != Listing.by_dos.end() && exists_l(it->second)) return it->second;
    }
    // A file the listing shows under another DOS name is not this name.
    if (current && !Listing.by_host_built) {
        // Built at the first lookup that by_dos cannot answer, then kept until the next listing
        // replaces the view.
        Listing.by_host.reserve(Listing.by_dos.size());
        for (const auto &[dos_name, host] : Listing.by_dos)
            Listing.by_host.emplace(host, dos_name);
        Listing.by_host_built = true;
    }
    // Say NOTES.TXT and notes.txt were listed, the second under a hashed name, and NOTES.TXT has
    // since been deleted. A request for "notes.txt" must not reach the other file: its DOS name
    // differs from NOTES.TXT, so it is passed over, and the function ends up returning "NOTES.TXT"
    // for a new file.
    auto reserved = [&](const std::string &host) {
        if (!current) return false;
        auto r = Listing.by_host.find(host);
        return r != Listing.by_host.end() && r->second != dos;
    };
    std::string found = find_component(".", name, false, reserved);
    if (!found.empty()) return found;
    if (exists_l(name)) return dos; // that spelling is another file's: a new one is upper case
    return name;
}

std::uint32_t le32(const unsigned char *p) {
    // The top byte is widened before the shift, as shifting it as an int could run into the sign
    // bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Samba's user.DOSATTRIB: "0x%x" text (with or without NUL), or that text followed by the
// binary versions 1-5 (version word, union level word, then the info record).
int parse_dosattrib(const unsigned char *p, std::size_t n) {
    std::size_t len = 0;
    while (len < n && p[len])
        ++len;
    int text_attr = -1;
    {
        std::string text(reinterpret_cast<const char *>(p), len);
        std::size_t k = 0;
        // The prefix is optional, so "0x21" and "21" both give 0x21; "0x" alone has no digits and
        // leaves -1.
        if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) k = 2;
        unsigned long v = 0;
        bool digits = false;
        for (; k < text.size(); ++k) {
            char c = text[k];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) break;
            v = (v << 4 | d) & 0xFFFFFFFFul;
            digits = true;
        }
        if (digits) text_attr = static_cast<int>(v & 0xFF);
    }
    std::size_t off = len + 1;
    // The binary part starts at an even offset after the NUL. For "0x20" the text is 4 bytes long,
    // off goes from 5 to 6, the two words fill bytes 6 to 9, and the record begins at the next
    // multiple of four, 12.
    off = (off + 1) & ~std::size_t(1);
    if (off + 4 > n) return text_attr;
    unsigned version = p[off] | p[off + 1] << 8;
    unsigned level = p[off + 2] | p[off + 3] << 8;
    off = (off + 4 + 3) & ~std::size_t(3);
    // Both words carry the same number in a well-formed value; if they differ, the bytes after the
    // text are not trusted.
    if (level != version) return text_attr;
    std::size_t at;
    switch (version) {
    case 1: at = off; break;
    case 2: at = off + 4; break;
    case 3:
    case 4:
    case 5:
        // The valid flags come first; like Samba, take the attribute word whatever they say.
        at = off + 4;
        break;
    default: return text_attr;
    }
    if (at + 4 > n) return text_attr;
    return static_cast<int>(le32(p + at) & 0xFF);
}

// The attribute bits of the extended attribute, or -1 when there is none.
int read_dosattrib(const std::string &path) {
    unsigned char buf[256];
    ssize_t n = getxattr(path.c_str(), DosAttribName, buf, sizeof buf);
    if (n < 0) return -1;
    return parse_dosattrib(buf, static_cast<std::size_t>(n));
}

// Adds up three sources: the owner's write bit, a leading dot in the name, and the extended
// attribute. Each can set a bit and none can clear one, so a file without the owner's write bit is
// read-only whatever its attribute says.
std::uint8_t attributes_of(const std::string &path, const struct stat &st) {
    std::uint8_t a = 0;
    if (!(st.st_mode & S_IWUSR)) a |= DosReadOnly;
    std::size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!base.empty() && base[0] == '.') a |= DosHidden;
    int x = read_dosattrib(path);
    if (x >= 0) a |= static_cast<std::uint8_t>(x) & AttributeMask;
    return a;
}

bool is_read_only(const std::string &path, const struct stat &st) {
    return attributes_of(path, st) & DosReadOnly;
}

int add_handle(int fd) {
    // The first free slot is taken, so handle numbers stay low and are used again after a close.
    for (std::size_t i = 0; i < Handles.size(); ++i)
        if (Handles[i] < 0) {
            Handles[i] = fd;
            return FirstHandle + static_cast<int>(i);
        }
    Handles.push_back(fd);
    return FirstHandle + static_cast<int>(Handles.size()) - 1;
}

int fd_of(int handle) {
    long i = static_cast<long>(handle) - FirstHandle;
    if (i < 0 || i >= static_cast<long>(Handles.size())) return -1;
    return Handles[i];
}

// Takes a pending injected error for a write of n bytes: how many bytes may go out before it
// strikes (n when none is pending).
std::size_t injected_limit(std::size_t n, int &e) {
    e = InjectedErrno;
    InjectedErrno = 0;
    if (!e) return n;
    return e == ENOSPC ? n / 2 : 0;
}

// Writes everything; returns the count written and sets errno when it falls short.
std::size_t write_fully(int fd, const void *data, std::size_t n) {
    int injected;
    // Taking the limit also uses up the pending error, so it must be asked for once per call and
    // not in the loop.
    std::size_t limit = injected_limit(n, injected);
    const char *p = static_cast<const char *>(data);
    std::size_t done = 0;
    while (done < limit) {
        ssize_t w = write(fd, p + done, limit - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return done;
        }
        if (w == 0) {
            errno = ENOSPC;
            return done;
        }
        done += static_cast<std::size_t>(w);
    }
    if (injected) errno = injected;
    return done;
}

void pack_fields(const struct tm &tm, std::uint16_t &date, std::uint16_t &time) {
    // A leap second would give 30 in the two-second field, whose highest valid value is 29.
    int sec = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    // Seven bits of years since 1980, four of month and five of day. Callers must have checked the
    // year, since one outside 1980 to 2107 does not fit; tm counts months from 0, DOS from 1.
    date = static_cast<std::uint16_t>((tm.tm_year + 1900 - 1980) << 9 | (tm.tm_mon + 1) << 5 |
                                      tm.tm_mday);
    // Seconds are halved to fit five bits: 13:45:31 packs as hour 13, minute 45 and 15, which is
    // 28079, and reads back as 13:45:30.
    time = static_cast<std::uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | sec / 2);
}

std::string decode_label(const std::string &s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Names under by-label have special characters written as \x and two hex digits, so
        // "MY\x20DISK" becomes "MY DISK". The length test keeps all four characters inside the
        // string; a sequence that does not fit is copied as it is.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
            std::isxdigit((unsigned char)s[i + 2]) && std::isxdigit((unsigned char)s[i + 3])) {
            out += static_cast<char>(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

// --- listing ---------------------------------------------------------------------------------

int dos_find_files(std::vector<DosEntry> &out) {
    out.clear();
    DIR *d = opendir(".");
    if (!d) {
        report_errno();
        return 1;
    }
    struct Item {
        std::string name;
        struct stat st;
    };
    std::vector<Item> items;
    int dfd = dirfd(d);
    while (dirent *e = readdir(d)) {
        // Only a shortcut that saves a stat: some file systems report no type and a link reports
        // its own, so the S_ISREG test below decides.
        if (e->d_type == DT_DIR) continue;
        Item item{e->d_name, {}};
        if (item.name == "." || item.name == "..") continue;
        if (fstatat(dfd, e->d_name, &item.st, 0) != 0) continue; // a broken link
        if (!S_ISREG(item.st.st_mode)) continue;
        items.push_back(std::move(item));
    }
    closedir(d);
    // dos_names_for_directory needs byte order, since the order settles which of two clashing
    // names goes first.
    std::sort(items.begin(), items.end(),
              [](const Item &a, const Item &b) { return a.name < b.name; });
    std::vector<std::string> names;
    names.reserve(items.size());
    for (const Item &item : items)
        names.push_back(item.name);
    std::vector<std::string> dos = dos_names_for_directory(names);

    // Replaced only once the directory has been read, so a failed opendir leaves the former view
    // in force. If the stat below fails, the new view stays invalid and lookups go to the disk.
    Listing = View{};
    struct stat here {};
    if (stat(".", &here) == 0) {
        Listing.valid = true;
        Listing.dev = here.st_dev;
        Listing.ino = here.st_ino;
    }
    Listing.by_dos.reserve(items.size());
    out.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        DosEntry &e = out[i];
        std::snprintf(e.name, sizeof e.name, "%s", dos[i].c_str());
        e.attributes = attributes_of(items[i].name, items[i].st);
        e.size = static_cast<std::uint64_t>(items[i].st.st_size);
        dos_pack_time(items[i].st.st_mtime, e.date, e.time);
        // dos[i] is emptied here, after its copy into e.name; the host name is moved last because
        // the attributes and this map entry still need it.
        Listing.by_dos.emplace(std::move(dos[i]), items[i].name);
        e.host_name = std::move(items[i].name);
    }
    return 0;
}

std::string dos_resolve(const std::string &dos_name) {
    std::size_t sep = dos_name.find_last_of("/\\");
    // Only a plain name consults the listing. With a directory part the disk alone is searched, so
    // the hashed names of the listing are not found that way.
    if (sep == std::string::npos) return resolve_plain(dos_name);
    std::string base = dos_name.substr(sep + 1);
    bool ok;
    std::string dir = resolve_directory(dos_name.substr(0, sep + 1), ok);
    if (!ok) return dos_name; // a directory that is not there: the name fails as it is
    // A name ending in a separator, such as "SUB/", stands for the directory itself.
    if (base.empty()) return dir;
    std::string found = find_component(dir, base, false, [](const std::string &) { return false; });
    return join(dir, found.empty() ? base : found);
}

// --- handles ---------------------------------------------------------------------------------

int dos_open(const std::string &dos_name, DosOpenMode mode) {
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) {
        report_errno();
        return -1;
    }
    if (S_ISDIR(st.st_mode)) return -1;
    // Covers the DOS attribute as well as the mode bits; the kernel looks at the mode bits alone
    // and lets root past them.
    if (mode != DosReadOnlyMode && is_read_only(host, st)) {
        errno = EACCES;
        return -1;
    }
    int flags = mode == DosReadOnlyMode ? O_RDONLY : mode == DosWriteOnlyMode ? O_WRONLY : O_RDWR;
    int fd = open(host.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        // A write-protected disk refuses the writes, not the open: let the caller try reading.
        if (errno != EROFS) report_errno();
        return -1;
    }
    return add_handle(fd);
}

int dos_create(const std::string &dos_name) {
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    if (stat(host.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || is_read_only(host, st))) {
        errno = EACCES;
        return -1;
    }
    int fd = open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        report_errno();
        return -1;
    }
    return add_handle(fd);
}

long dos_read(int handle, void *buffer, std::size_t n) {
    int fd = fd_of(handle);
    if (fd < 0) return -1;
    char *p = static_cast<char *>(buffer);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = read(fd, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            report_errno();
            return -1;
        }
        // End of file is not a failure: what has been read so far is returned, 0 if nothing was
        // left.
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<long>(done);
}

long dos_write(int handle, const void *buffer, std::size_t n) {
    int fd = fd_of(handle);
    if (fd < 0) return -1;
    std::size_t done = write_fully(fd, buffer, n);
    if (done == n) return static_cast<long>(done);
    // The caller sees a short count in place of a critical error and has to compare it with n.
    if (errno == ENOSPC || errno == EDQUOT) return static_cast<long>(done); // a full disk
    report_errno();
    return -1;
}

int dos_close(int handle) {
    int fd = fd_of(handle);
    if (fd < 0) return 1;
    Handles[handle - FirstHandle] = -1;
    if (close(fd) != 0 && errno != EINTR) {
        report_errno();
        return 1;
    }
    return 0;
}

long long dos_seek(int handle, long long offset, int whence) {
    int fd = fd_of(handle);
    if (fd < 0) return -1;
    off_t r = lseek(fd, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<long long>(r);
}

int dos_read_all(int handle, std::string &out) {
    // Emptied before the handle is checked, so old contents never survive a failure; a read error
    // midway leaves the part read up to then.
    out.clear();
    int fd = fd_of(handle);
    if (fd < 0) return 1;
    char buf[65536];
    for (;;) {
        ssize_t r = read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            report_errno();
            return 1;
        }
        if (r == 0) return 0;
        out.append(buf, static_cast<std::size_t>(r));
    }
}

// --- whole files -----------------------------------------------------------------------------

int dos_replace_file(const std::string &dos_name, const void *data, std::size_t n,
                     int *new_handle) {
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    bool exists = stat(host.c_str(), &st) == 0;
    if (exists && (S_ISDIR(st.st_mode) || is_read_only(host, st))) return 1;
    std::string target = host;
    struct stat lst {};
    // Renaming over the link itself would turn it into a plain file and leave the file it names
    // unchanged.
    if (exists && lstat(host.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char *real = realpath(host.c_str(), nullptr);
        if (!real) return 1;
        target = real; // replace the file the link names, keep the link
        std::free(real);
    }
    std::size_t slash = target.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // Cutting the base to 200 bytes keeps the name at 209 at most, within the usual limit of 255.
    // mkostemp fills in the X's in place, hence the writable copy with its NUL.
    std::string temp = join(dir, ".~" + base.substr(0, 200) + ".XXXXXX");
    std::vector<char> tmpl(temp.begin(), temp.end());
    tmpl.push_back('\0');
    int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        report_errno();
        return 1;
    }
    temp = tmpl.data();
    auto fail = [&]() {
        int e = errno;
        close(fd);
        unlink(temp.c_str());
        critical_check_errno(e);
        errno = e;
        return 1;
    };
    if (exists) {
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
        }
        fchmod(fd, st.st_mode & 07777);
        unsigned char attr[256];
        ssize_t an = getxattr(host.c_str(), DosAttribName, attr, sizeof attr);
        if (an >= 0) fsetxattr(fd, DosAttribName, attr, static_cast<std::size_t>(an), 0);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    if (write_fully(fd, data, n) != n) return fail();
    // Flushed before the rename, or a crash could leave the name on a file whose data never
    // reached the disk.
    if (fsync(fd) != 0) return fail();
    if (rename(temp.c_str(), target.c_str()) != 0) return fail();
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    if (new_handle) {
        // The descriptor belongs to the file and not to its name, so after the rename it is open
        // on the new file; the handle table takes it over.
        lseek(fd, 0, SEEK_END);
        *new_handle = add_handle(fd);
    } else {
        close(fd);
    }
    return 0;
}

int dos_delete(const std::string &dos_name) {
    std::string host = dos_resolve(dos_name);
    struct stat lst {
    }, st{};
    if (lstat(host.c_str(), &lst) != 0) {
        report_errno();
        return 1;
    }
    bool target = stat(host.c_str(), &st) == 0;
    if (S_ISDIR(lst.st_mode) || (target && S_ISDIR(st.st_mode))) return 1;
    // Checked by hand because unlink() asks for write permission on the directory, not on the
    // file.
    if (target && is_read_only(host, st)) return 1;
    if (unlink(host.c_str()) != 0) {
        report_errno();
        return 1;
    }
    return 0;
}

int dos_rename(const std::string &old_name, const std::string &new_name) {
    std::string from = dos_resolve(old_name);
    struct stat from_st {};
    if (lstat(from.c_str(), &from_st) != 0) {
        report_errno();
        return 1;
    }
    if (!dos_is_valid_83(new_name)) return 1;
    std::string to = upper_ascii(new_name);
    // Looks for any spelling of the new name, so that a file differing only in case counts as
    // taken.
    std::string existing = dos_resolve(to);
    struct stat to_st {};
    if (lstat(existing.c_str(), &to_st) == 0 &&
        !(to_st.st_dev == from_st.st_dev && to_st.st_ino == from_st.st_ino))
        return 1; // the new name is taken (only a change of case of the same file goes on)
    if (rename(from.c_str(), to.c_str()) != 0) {
        report_errno();
        return 1;
    }
    return 0;
}

int dos_get_attributes(const std::string &dos_name, std::uint8_t &attributes) {
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) {
        report_errno();
        return 1;
    }
    attributes = attributes_of(host, st);
    return 0;
}

int dos_set_attributes(const std::string &dos_name, std::uint8_t attributes) {
    std::string host = dos_resolve(dos_name);
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) {
        report_errno();
        return 1;
    }
    if (S_ISDIR(st.st_mode)) return 1;
    attributes &= AttributeMask;
    mode_t old_mode = st.st_mode & 07777;
    // Read-only takes away all three write bits, but clearing it gives back the owner's alone:
    // 0664 goes to 0444 and returns as 0644.
    mode_t new_mode = attributes & DosReadOnly ? old_mode & ~mode_t(0222) : old_mode | S_IWUSR;
    // Clearing read-only gives the write bit back first (a user may not set the extended
    // attribute of a file without it); setting it takes the bits last.
    bool early = !(attributes & DosReadOnly) && new_mode != old_mode;
    if (early && chmod(host.c_str(), new_mode) != 0) {
        report_errno();
        return 1;
    }
    char text[16];
    int len = std::snprintf(text, sizeof text, "0x%x", attributes);
    // Stored as text without its NUL, a form parse_dosattrib reads back; it replaces any binary
    // record that was there.
    if (setxattr(host.c_str(), DosAttribName, text, static_cast<std::size_t>(len), 0) != 0) {
        int e = errno;
        bool unsupported = e == ENOTSUP || e == EOPNOTSUPP;
        std::size_t slash = host.find_last_of('/');
        bool dot_name = host[slash == std::string::npos ? 0 : slash + 1] == '.';
        // Where extended attributes are not supported, the call can still succeed if the rest can
        // hold the request: read-only goes into the mode and hidden is met by a dot name. System,
        // archive, or hidden on another name cannot be kept, so they fail.
        std::uint8_t needs = attributes & (DosSystem | DosArchive);
        if (!dot_name) needs |= attributes & DosHidden;
        if (!unsupported || needs) {
            // Puts the mode back, so that a failed call does not leave the file writable.
            if (early) chmod(host.c_str(), old_mode);
            if (!unsupported) critical_check_errno(e);
            errno = e;
            return 1;
        }
    }
    if (!early && new_mode != old_mode && chmod(host.c_str(), new_mode) != 0) {
        report_errno();
        return 1;
    }
    return 0;
}

bool dos_file_exists(const std::string &dos_name) {
    struct stat st {};
    return stat(dos_resolve(dos_name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// --- directories and disks -------------------------------------------------------------------

int dos_get_current_directory(std::string &out) {
    // PATH_MAX is only a first guess: a deeper path gives ERANGE, and the buffer doubles until it
    // fits.
    std::vector<char> buf(PATH_MAX);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) {
            out = buf.data();
            return 0;
        }
        if (errno != ERANGE) {
            report_errno();
            return 1;
        }
        buf.resize(buf.size() * 2);
    }
}

int dos_change_directory(const std::string &path) {
    // An empty path would resolve to the current directory and pass as a success.
    if (path.empty()) return 1;
    bool ok;
    std::string dir = resolve_directory(path, ok);
    if (!ok) return 1;
    if (chdir(dir.c_str()) != 0) {
        report_errno();
        return 1;
    }
    return 0;
}

int dos_disk_free(DosDiskFree &out) {
    struct statvfs vfs {};
    if (statvfs(".", &vfs) != 0) {
        report_errno();
        return 1;
    }
    // f_blocks and f_bavail count in units of f_frsize; f_bsize stands in when that is 0.
    std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    out.total_bytes = static_cast<std::uint64_t>(vfs.f_blocks) * unit;
    out.free_bytes = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
    // A unit of 4096 is shown as 8 sectors of 512 bytes. A unit below 512 becomes the sector
    // itself, one to a cluster, so the division never gives 0.
    out.bytes_per_sector = unit >= 512 ? 512 : static_cast<std::uint32_t>(unit);
    out.sectors_per_cluster = static_cast<std::uint32_t>(unit / out.bytes_per_sector);
    out.total_clusters = vfs.f_blocks;
    out.free_clusters = vfs.f_bavail;
    return 0;
}

std::string dos_volume_label() {
    struct stat here {};
    if (stat(".", &here) != 0) return "";
    const char *dir = "/dev/disk/by-label";
    DIR *d = opendir(dir);
    if (!d) return "";
    std::string label;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (stat((std::string(dir) + "/" + name).c_str(), &st) != 0) continue;
        // The entries are links to block devices; the one whose device number equals the device of
        // the current directory carries its label. A file system with no such device behind it
        // gets "".
        if (S_ISBLK(st.st_mode) && st.st_rdev == here.st_dev) {
            label = decode_label(name);
            break;
        }
    }
    closedir(d);
    return label;
}

void dos_pack_time(long long unix_seconds, std::uint16_t &date, std::uint16_t &time) {
    time_t t = static_cast<time_t>(unix_seconds);
    struct tm tm {};
    // Also taken when the local time cannot be worked out; years before 1980 would make the year
    // field negative.
    if (!localtime_r(&t, &tm) || tm.tm_year + 1900 < 1980) {
        date = 1 << 5 | 1; // 1 January 1980, 00:00:00
        time = 0;
        return;
    }
    if (tm.tm_year + 1900 > 2107) {
        // The last moment the fields can hold, 23:59:58 at the end of 2107, as seven bits of years
        // stop at 127.
        date = 127 << 9 | 12 << 5 | 31;
        time = 23 << 11 | 59 << 5 | 29;
        return;
    }
    pack_fields(tm, date, time);
}

void dos_reset() {
    // Closes whatever is still open before the table is emptied; the handle numbers given out
    // until now are then invalid, and counting starts again at FirstHandle.
    for (int fd : Handles)
        if (fd >= 0) close(fd);
    Handles.clear();
    Listing = View{};
    InjectedErrno = 0;
}

void dos_inject_write_error(int errno_value) {
    InjectedErrno = errno_value;
}

} // namespace tvx
