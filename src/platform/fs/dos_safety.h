#pragma once
// Shared by the DOS file services and by nothing else: what keeps a file the program reads or
// replaces by name from being something else. A symbolic link is followed only as
// may_read_through_link says; only regular files are read or replaced; the temporary
// files of a replace have names of their own, which the listing hides, and a lock that tells a
// live writer's file from one a killed program left.
#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace tvx::dosfs {

enum class Found {
    Missing, // nothing there, or a link to nothing
    Regular, // a regular file, or a link that may be followed to one
    Refused  // anything else: a directory, a device, a FIFO, a link that may not be followed
};

// Whether the program's own files (the notes database, the options file, descript.ion) are read
// through a symbolic link: one that belongs to the running user or to its directory's owner (the
// kernel's protected_symlinks rule), and, where the running user is not the directory's owner
// (root in another user's directory), only when the link and the file it leads to are both the
// running user's, as for a write: the owner's link may lead to a file only the running user may
// read, whose text would go where the owner reads it.
bool may_read_through_link(uid_t me, uid_t directory_owner, uid_t link_owner, uid_t file_owner);

// What stands at the host path. st is the stat of the file (through the link), link tells
// whether the path itself is a symbolic link.
Found examine(const std::string &path, struct stat &st, bool &link);

// Opens the regular file examine() found at path: a link is followed only when follow is
// set, a FIFO or a device never blocks the open, and the file must still be the one in st.
// The descriptor, or -1 with errno set.
int open_examined(const std::string &path, int flags, bool follow, const struct stat &st);

// Where a replace of the regular file examine() found at path writes: path itself, or the file
// a symbolic link names. A link is written through only when the link and that file both
// belong to the running user: a link that may be read (the directory owner's) may still aim a
// save at a third user's file. 0 and target, or 1 with errno set (EACCES: not through this link).
int write_target(const std::string &path, const struct stat &st, bool link, std::string &target);

// The template of a replace's temporary file beside base in dir: ".~" base ".tvx" XXXXXX.
std::string temp_template(const std::string &dir, const std::string &base);
// A name of the program's own temporary files (also those of earlier versions, which wrote
// ".~" BASE "." and six letters or digits for the bases dos_name_earlier_temp_bases names).
bool is_temp_name(const char *name);
// Those bases (dos_name_earlier_temp_bases, platform/fs/dos_listing.h).
void name_earlier_temp_bases(const char *const *bases, std::size_t count);
// Removes the temporary file name of the directory open as dir_fd when it is a regular file of
// the running user's and no live program holds its lock (the writer keeps an flock on the file
// from its creation until it is renamed into place, and a killed writer's lock goes with it).
void remove_if_stale(int dir_fd, const char *name);

// Keeps the file at host path under the first free name of its directory made of its base
// name and a number: NAME.DB -> NAME.001, NAME.002 ... NAME.999. With
// may_link a hard link is tried first (the file also stays where it is; a link is followed
// to its file), else, or where no hard link can be made, the file is moved. In the current
// directory a name that dos_name_taken says another spelling of the directory holds is not
// free either. 0 and the new DOS name in kept, or 1 with errno set.
int keep_aside(const std::string &path, bool may_link, std::string &kept,
               bool (*dos_name_taken)(const std::string &dos_name));

} // namespace tvx::dosfs
