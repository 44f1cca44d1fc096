/*
 * Answers which file a name stands for, either by asking the host (lstat, statx, readdir) or from
 * the shared Fs.Listing. The functions that look files up in the listing first check that it is of
 * the current directory, and give nothing or fall back to the host when it is not. Identities from
 * both sources pair a device with an inode, so they can be compared. A ListingSpan borrows the
 * listing's blocks, while a ListedFile holds its own copy.
 */
#include "platform/fs/file_identity.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/base/memory.h"
#include "platform/fs/dos_listing.h"
#include "platform/fs/dosfs_internal.h"

namespace tvx {

using dosfs::Fs;

namespace {

// Stricter than the dosfs function of the same name: the listing must also hold its inodes, since
// listed() and the identity search index that array unchecked.
bool listing_is_current() {
    return Fs.Listing.inodes && dosfs::listing_is_current();
}

// i must be below the listing's count; nothing here checks it.
void listed(std::size_t i, ListedFile &out) {
    const dosfs::View &view = Fs.Listing;
    view.dos_name(i, out.dos_name);
    out.host_name = view.host(i);
    out.id = {static_cast<std::uint64_t>(view.dev), view.inodes[i]};
}

} // namespace

bool path_identity(const std::string &path, FileIdentity &id) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
}

// Leaves id and born as they were when statx fails, which birth_time relies on to return 0.
bool path_identity_and_birth(const std::string &path, FileIdentity &id, std::int64_t &born) {
    struct statx sx {};
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx) != 0)
        return false;
    // statx gives the device in two halves; makedev joins them into the form of st_dev, so that
    // this identity equals path_identity's.
    id = {static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor)), sx.stx_ino};
    born = sx.stx_mask & STATX_BTIME
               ? static_cast<std::int64_t>(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec
               : 0;
    return true;
}

std::int64_t birth_time(const std::string &path) {
    FileIdentity id;
    std::int64_t born = 0;
    path_identity_and_birth(path, id, born);
    return born;
}

bool is_current_directory(const std::string &path) {
    struct stat there {
    }, here{};
    return stat(path.c_str(), &there) == 0 && stat(".", &here) == 0 &&
           there.st_dev == here.st_dev && there.st_ino == here.st_ino;
}

std::string machine_name() {
    // gethostname may leave a cut name without its zero; the last byte is held back from it and
    // stays zero.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

void dos_listed_with_identity(const std::vector<FileIdentity> &ids, std::vector<ListedFile> &out) {
    out.clear();
    if (ids.empty() || !listing_is_current()) return;
    const dosfs::View &view = Fs.Listing;
    const auto device = static_cast<std::uint64_t>(view.dev);
    // Every entry of a directory is on its device: only the inodes of that device are looked at.
    auto first = std::lower_bound(ids.begin(), ids.end(), FileIdentity{device, 0});
    // With ids {1,9} {2,4} {2,7} {3,1} and device 2, first stands at {2,4} and last at {3,1}, so
    // two ids are searched. The order of ids must be that of FileIdentity's operator<.
    auto last = std::upper_bound(first, ids.end(), FileIdentity{device, UINT64_MAX});
    if (first == last) return;
    for (std::size_t i = 0; i < view.count; ++i) {
        if (!std::binary_search(first, last, FileIdentity{device, view.inodes[i]})) continue;
        out.emplace_back();
        listed(i, out.back());
    }
}

void dos_listed_files(std::vector<ListedFile> &out) {
    out.clear();
    if (!listing_is_current()) return;
    out.resize(Fs.Listing.count);
    for (std::size_t i = 0; i < Fs.Listing.count; ++i)
        listed(i, out[i]);
}

// When the listing is not current the members keep their defaults: size() is 0 and no index is
// valid.
ListingSpan::ListingSpan() {
    if (!listing_is_current()) return;
    const dosfs::View &view = Fs.Listing;
    view_ = &view;
    count_ = view.count;
    device_ = static_cast<std::uint64_t>(view.dev);
    names_ = view.names;
    offsets_ = view.offsets;
    inodes_ = view.inodes;
    births_ = view.births;
}

void ListingSpan::dos_name(std::size_t i, char out[DosNameSize]) const {
    static_cast<const dosfs::View *>(view_)->dos_name(i, out);
}

bool ListingSpan::in_host_order(std::uint32_t *order) const {
    // Without a view there is nothing to order, which counts as success.
    return !view_ || static_cast<const dosfs::View *>(view_)->in_host_order(order);
}

// A ListingSpan made earlier still points at the freed block, so its born() must not be called
// after this; one made later gives -1.
void dos_listing_births_done() {
    mem_free(Fs.Listing.births);
    Fs.Listing.births = nullptr;
}

bool directory_inodes(const std::string &path,
                      std::vector<std::pair<std::string, std::uint64_t>> &out) {
    out.clear();
    DIR *d = opendir(path.c_str());
    if (!d) return false;
    while (const dirent *e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        out.emplace_back(e->d_name, static_cast<std::uint64_t>(e->d_ino));
    }
    closedir(d);
    return true;
}

// Mixes mtime and ctime into one number, to be compared for equality and not read as a time: both
// at 10 s and 5 ns give 10000000005 + 30 + 35 = 10000000070.
std::int64_t directory_changed(const std::string &path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec +
           static_cast<std::int64_t>(st.st_ctim.tv_sec) * 3 + st.st_ctim.tv_nsec * 7;
}

bool dos_listed_by_host(const std::string &host_name, ListedFile &out) {
    if (!listing_is_current()) return false;
    long i = Fs.Listing.find_host(host_name.c_str());
    if (i < 0) return false;
    listed(static_cast<std::size_t>(i), out);
    return true;
}

bool dos_file_by_dos_name(const char *dos_name, ListedFile &out) {
    if (listing_is_current()) {
        long i = Fs.Listing.find_dos(dos_name);
        if (i >= 0) {
            listed(static_cast<std::size_t>(i), out);
            return true;
        }
    }
    // Reached also when the listing is current but lacks the name. If nothing stands there, out is
    // left untouched.
    std::string host = dos_resolve(dos_name);
    if (!path_identity(host, out.id)) return false;
    std::strncpy(out.dos_name, dos_name, DosNameSize - 1);
    out.host_name = host;
    return true;
}

} // namespace tvx
