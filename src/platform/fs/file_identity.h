#pragma once
// Which file a name stands for: its device and inode, as the listing's entries carry them, so
// that a file is known again after another program moved or renamed it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/dos_names.h"

namespace tvx {

struct FileIdentity {
    std::uint64_t device = 0, inode = 0; // 0, 0: not known
    bool known() const { return inode != 0; }
    bool operator==(const FileIdentity &o) const { return device == o.device && inode == o.inode; }
    bool operator<(const FileIdentity &o) const {
        return device != o.device ? device < o.device : inode < o.inode;
    }
};

// The entry at a host path (a symbolic link is a file of its own): true and its identity,
// false when nothing is there.
bool path_identity(const std::string &path, FileIdentity &id);
// When the file at a host path (a link itself) was made, in nanoseconds, where the file system
// keeps it; 0 when it does not. An inode freed and given to a new file is told apart by it.
std::int64_t birth_time(const std::string &path);
// path_identity and birth_time in one call: false when nothing is there.
bool path_identity_and_birth(const std::string &path, FileIdentity &id, std::int64_t &born);
// Whether a directory path (a link to one followed) is the current directory.
bool is_current_directory(const std::string &path);
// This machine's name ("" when it has none): an identity means something only on the machine
// that saw it.
std::string machine_name();

// A file of the last listing of the current directory.
struct ListedFile {
    char dos_name[DosNameSize] = {};
    std::string host_name;
    FileIdentity id;
};
// The files of the last listing whose identity is one of ids (sorted), in the listing's order:
// one pass over the listing, a binary search for each file. Nothing when the listing is not of
// the current directory.
void dos_listed_with_identity(const std::vector<FileIdentity> &ids, std::vector<ListedFile> &out);
// Every file of the last listing, in its order (nothing when it is not of the current directory).
void dos_listed_files(std::vector<ListedFile> &out);
// The files of the last listing of the current directory as the listing holds them, nothing
// copied (none when the listing is not of the current directory); good until the next listing.
class ListingSpan {
  public:
    ListingSpan();
    std::size_t size() const { return count_; }
    std::uint64_t device() const { return device_; } // of every file
    const char *host_name(std::size_t i) const { return names_ + offsets_[i]; }
    std::uint64_t inode(std::size_t i) const { return inodes_[i]; }
    // Its birth time as the listing's own statx gave it (birth_time's, of a file that is no
    // link), or -1 where the listing did not have it: ask birth_time.
    std::int64_t born(std::size_t i) const { return births_ ? births_[i] : -1; }
    void dos_name(std::size_t i, char out[DosNameSize]) const;
    // The files in the byte order of their host names, into order (size() entries): false when
    // there was no memory for it.
    bool in_host_order(std::uint32_t *order) const;

  private:
    const void *view_ = nullptr;
    std::size_t count_ = 0;
    std::uint64_t device_ = 0;
    const char *names_ = nullptr;
    const std::uint32_t *offsets_ = nullptr;
    const std::uint64_t *inodes_ = nullptr;
    const std::int64_t *births_ = nullptr;
};
// The birth times of the last listing are let go: what needed them has them.
void dos_listing_births_done();
// The names and inodes a directory holds now, by readdir alone (no file examined): false when it
// cannot be read.
bool directory_inodes(const std::string &path,
                      std::vector<std::pair<std::string, std::uint64_t>> &out);
// When the directory at path last changed (a name added, removed or renamed), nanoseconds; 0
// when it cannot be examined.
std::int64_t directory_changed(const std::string &path);
// The file of the last listing with that host name: true and the file.
bool dos_listed_by_host(const std::string &host_name, ListedFile &out);
// The file a DOS name of the current directory stands for, from the last listing (else through
// the name's host file, as a copy made since the listing is): true and the file, false when
// nothing is there.
bool dos_file_by_dos_name(const char *dos_name, ListedFile &out);

} // namespace tvx
