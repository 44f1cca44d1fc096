// The listing of the current directory with its 8.3 view, and the lookup of names and paths:
// a DOS name goes to the file the listing showed, else to a case-insensitive match.
#include "platform/dos_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/ascii.h"
#include "platform/dos_safety.h"
#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"

namespace tvx {

using dosfs::attributes_of;
using dosfs::Fs;
using dosfs::join;
using dosfs::report_errno;
using dosfs::resolve_directory;
using dosfs::View;

namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

bool exists_l(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool listing_is_current() {
    if (!Fs.Listing.valid) return false;
    struct stat st {};
    return stat(".", &st) == 0 && st.st_dev == Fs.Listing.dev && st.st_ino == Fs.Listing.ino;
}

// A component of dir: as typed if it exists, else its first case-insensitive match in byte
// order (a directory when want_dir), skipping names that reserved() claims; "" when none.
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
    return best;
}

} // namespace

// Resolves a directory path component by component; "" when a component is missing.
std::string dosfs::resolve_directory(const std::string &path, bool &ok) {
    ok = true;
    std::string cur;
    std::size_t i = 0;
    if (!path.empty() && is_separator(path[0])) {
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
        i = j + 1;
        if (comp.empty() || comp == ".") continue;
        if (comp == "..") {
            std::size_t slash = cur.find_last_of('/');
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

namespace {

// A plain name (no directory part) in the current directory.
std::string resolve_plain(const std::string &name) {
    bool current = listing_is_current();
    std::string dos = ascii_upper(name);
    if (current) {
        auto it = Fs.Listing.by_dos.find(dos);
        if (it != Fs.Listing.by_dos.end() && exists_l(it->second)) return it->second;
    }
    // A file the listing shows under another DOS name is not this name.
    if (current && !Fs.Listing.by_host_built) {
        Fs.Listing.by_host.reserve(Fs.Listing.by_dos.size());
        for (const auto &[dos_name, host] : Fs.Listing.by_dos)
            Fs.Listing.by_host.emplace(host, dos_name);
        Fs.Listing.by_host_built = true;
    }
    auto reserved = [&](const std::string &host) {
        if (!current) return false;
        auto r = Fs.Listing.by_host.find(host);
        return r != Fs.Listing.by_host.end() && r->second != dos;
    };
    std::string found = find_component(".", name, false, reserved);
    if (!found.empty()) return found;
    if (exists_l(name)) return dos; // that spelling is another file's: a new one is upper case
    return name;
}

} // namespace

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
        if (e->d_type == DT_DIR) continue;
        // The program's own temporary files are not listed; those a killed program left go.
        if (dosfs::is_temp_name(e->d_name)) {
            dosfs::remove_if_stale(dfd, e->d_name);
            continue;
        }
        Item item{e->d_name, {}};
        if (item.name == "." || item.name == "..") continue;
        if (fstatat(dfd, e->d_name, &item.st, 0) != 0) continue; // a broken link
        if (!S_ISREG(item.st.st_mode)) continue;
        items.push_back(std::move(item));
    }
    closedir(d);
    std::sort(items.begin(), items.end(),
              [](const Item &a, const Item &b) { return a.name < b.name; });
    std::vector<std::string> names;
    names.reserve(items.size());
    for (const Item &item : items)
        names.push_back(item.name);
    std::vector<std::string> dos = dos_names_for_directory(names);

    Fs.Listing = View{};
    struct stat here {};
    if (stat(".", &here) == 0) {
        Fs.Listing.valid = true;
        Fs.Listing.dev = here.st_dev;
        Fs.Listing.ino = here.st_ino;
    }
    Fs.Listing.by_dos.reserve(items.size());
    out.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        DosEntry &e = out[i];
        std::snprintf(e.name, sizeof e.name, "%s", dos[i].c_str());
        e.attributes = attributes_of(items[i].name, items[i].st);
        e.size = static_cast<std::uint64_t>(items[i].st.st_size);
        dos_pack_time(items[i].st.st_mtime, e.date, e.time);
        Fs.Listing.by_dos.emplace(std::move(dos[i]), items[i].name);
        e.host_name = std::move(items[i].name);
    }
    return 0;
}

std::string dos_resolve(const std::string &dos_name) {
    std::size_t sep = dos_name.find_last_of("/\\");
    if (sep == std::string::npos) return resolve_plain(dos_name);
    std::string base = dos_name.substr(sep + 1);
    bool ok;
    std::string dir = resolve_directory(dos_name.substr(0, sep + 1), ok);
    if (!ok) return dos_name; // a directory that is not there: the name fails as it is
    if (base.empty()) return dir;
    std::string found = find_component(dir, base, false, [](const std::string &) { return false; });
    return join(dir, found.empty() ? base : found);
}

} // namespace tvx
