#pragma once
// The listing of the current directory and the lookup of DOS names in it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/dos_names.h"
#include "platform/fs/dos_types.h"

namespace tvx {

// Find first / find next over the current directory, attribute mask 6: every regular file
// (and link to one), hidden and system ones included, never a directory, each with a unique
// DOS name (the collision rule). The listing is in byte order of the host names, and is
// remembered as the current directory's view, which the name lookups below use. The temporary
// files of a replace are never listed; those no live program holds are removed. Only names are
// kept, in flat blocks: count gets the number of files, total_size the sum of their sizes.
// Returns 0; 1 when the directory cannot be read (no read permission, no file handle left, an
// I/O error part way), errno saying why; 2 when the memory for the listing could not be had
// (the listing is then empty).
int dos_list_directory(std::size_t &count, std::uint64_t &total_size);
// Begins the listing of the current directory ahead of the load, on a thread of its own with
// in_background (the caller must then stay in this directory until the load), else here and
// now. The next dos_list_directory takes it instead of reading the directory again, and the
// lookups of names in the current directory meanwhile (a file name in another letter case)
// take the names from it rather than read the directory themselves: both wait for it.
void dos_begin_listing(bool in_background);
// The names alone of the current directory, for a look-up of one file that needs no more: its
// files told by their entries' types (a link or an entry of no type looked at), none examined,
// no size summed and no comment read. The view the name look-ups take, as dos_list_directory
// makes it, until the next listing; count its files. 0; 1 when the directory cannot be read,
// 2 for lack of memory (errno says which). Nothing is reported: the caller lists again.
int dos_list_names(std::size_t &count);
// That view as it stands: the host names in order of their DOS names, each one's inode (from
// its directory entry) and packed DOS name (PackedNameSize bytes, in ascending byte order).
// All null when there is none for the current directory, or its packed names went to a table.
struct DosListedNames {
    const char *names = nullptr;
    const std::uint32_t *offsets = nullptr; // of file i's name in names
    const std::uint64_t *inodes = nullptr;
    const std::uint8_t *packed = nullptr;
    std::size_t count = 0;
};
DosListedNames dos_listed_view();
// Whether the current directory can be listed, from its first entries: 0, or the errno of the
// failure. Nothing is kept.
int dos_check_listing();
// The packed names (dos_pack_name) of the files of the last listing, at out + k * stride for
// the k-th file: in the listing's order, or with in_name_order in the order of the packed names
// (which costs no sort). False when the memory for the listing's order could not be had.
bool dos_listed_names(std::uint8_t *out, std::size_t stride, bool in_name_order);

// The files whose replaces earlier versions of the program wrote to temporary files named
// ".~" BASE "." and six letters or digits (BASE in any letter case, bases[0..count)): those are
// the program's own temporary files too, never listed and removed when stale. Named once by
// the room that owns those files, before the first listing; the array must outlive the program.
void dos_name_earlier_temp_bases(const char *const *bases, std::size_t count);

// The notes database of a directory (dos_name, any letter case), whose records are as long
// as the first byte of the file says plus record_overhead: where it holds a record for at least
// half the files, the listing leaves the comments (one call to the host a file) for
// dos_get_comments to read for the files the notes leave without one. Named once by the room
// that owns the file, before the first listing; the name must outlive the program.
void dos_name_notes_file(const char *dos_name, int record_overhead);

// '/' and '\' both separate the components of a path the user types or a DOS name gives.
constexpr bool dos_is_separator(char c) {
    return c == '/' || c == '\\';
}
// The place of the last separator in path, or std::string::npos.
inline std::size_t dos_last_separator(const std::string &path) {
    for (std::size_t i = path.size(); i-- > 0;)
        if (dos_is_separator(path[i])) return i;
    return std::string::npos;
}

// The host name the last listing showed under a DOS name (upper case), or nullptr; no call to
// the host: for those who know that the listing is of the current directory and recent.
const char *dos_listed_host(const char *dos_name);
// The DOS name the last listing gave a host name; false when it showed no such file.
bool dos_listed_dos_name(const char *host_name, char dos_name[DosNameSize]);

// The host name a DOS name stands for in the current directory: the file the last listing
// showed under that name; else the exact spelling if it exists; else the first
// case-insensitive match in byte order; else the name itself (a file yet to be created).
std::string dos_resolve(const std::string &dos_name);
// The host path of a path the user typed, resolved component by component: each as typed if it
// exists, else its first case-insensitive match in byte order, else the entry of that DOS name.
// '/' and '\' both separate, "~" at the start is the home directory, a relative path starts at
// the current (listed) directory. host gets the absolute path. 0 it names an existing entry;
// -1 only its final component is not there, and host ends with it upper-cased, as DOS creates
// a name; 1 a directory on the way is not there (host is empty).
int dos_resolve_typed(const std::string &typed, std::string &host);
// The DOS name a file of another directory has there (as that directory's listing would give
// it, the collision rule over its files), or the name its host name alone gives.
std::string dos_name_in_directory(const std::string &dir, const std::string &host_name);

} // namespace tvx
