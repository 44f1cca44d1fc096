#pragma once
// Copies and renames that never lose a file. A copy is written to a hidden file beside its
// target and takes the target's name only once it is complete, so a failed copy leaves nothing
// behind and an overlaid file is replaced only by a whole copy. A rename never replaces a file
// (POSIX rename() would, silently; DOS refuses).
#include <cstddef>
#include <string>

namespace tvx {

// True when both names (DOS names or paths) reach one host file: the same device and inode,
// whatever the spelling, the path or the links on the way.
bool dos_same_file(const std::string &a, const std::string &b);

// Renames old_name to new_name, whose directory part is looked up like a typed path and whose
// final component is taken as given. A directory in it moves the file within its file system.
// Fails (1) when new_name, in any letter case the lookup finds, is another file; a change of
// case of the same file goes on. 0 renamed.
int dos_rename_no_replace(const std::string &old_name, const std::string &new_name);

enum DosCopyStatus {
    DosCopyDone = 0,
    DosCopyDiskFull = 1,    // the target took fewer bytes than were read
    DosCopyWriteFailed = 2, // a write failed outright (a critical error has been raised)
    DosCopyReadFailed = 3,
};

// Copies the rest of the bytes of handle from onto handle to, by the kernel's copy where the
// file systems allow it, else through buffer.
DosCopyStatus dos_copy_contents(int from, int to, void *buffer, std::size_t size);

// The hidden file a copy is written to, beside its target; removed unless it was installed.
class DosCopyTarget {
  public:
    DosCopyTarget() = default;
    ~DosCopyTarget() { abandon(); }
    DosCopyTarget(const DosCopyTarget &) = delete;
    DosCopyTarget &operator=(const DosCopyTarget &) = delete;

    // Creates the hidden file beside target (a DOS name, or a path looked up like one): an
    // ordinary file open for writing, with the mode cp gives a copy of the file of handle
    // source (the target's own where it is there; else the source's permission bits, 0666
    // without a source, less the umask). 0, or 1 when it cannot be made.
    int begin(const std::string &target, int source = -1);
    int handle() const { return handle_; }
    // Closes the file and gives it the target's name: over the old file when replace (flushed
    // first, so the old one is never lost to a half-written new one), else only while the name
    // is free. 0, or 1 with the hidden file removed.
    int install(bool replace);
    // Closes and removes the hidden file; nothing once installed.
    void abandon();

  private:
    std::string temp_, target_;
    int handle_ = -1;
};

} // namespace tvx
