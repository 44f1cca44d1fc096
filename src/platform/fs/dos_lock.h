#pragma once
// The lock of the listed directory, so that two programs in one directory do not save over
// each other's notes: the first holds it while it lists the directory, the second can only
// read. It is an advisory lock (flock) on the directory itself, which stays the same file
// while the notes file is replaced by a rename, and exists when there is no notes file yet.
#include <string>

namespace tvx {

// Takes the lock of the current directory (keeping it when it is the one already held) and
// lets go of any other. 0: this program holds it, or the file system has no such locks;
// 1: another program holds it.
int dos_lock_directory();
// Lets go of the lock held (by closing it, so that a child sharing it keeps it for its parent).
void dos_unlock_directory();
// The same lock of another directory, for a change made to its notes from here, tried for about
// a second: a program listing it holds it for as long as it runs. The lock to hand to
// dos_unlock_other_directory; -1 another program holds it; -2 the directory has no such locks
// (or cannot be opened): the change may go ahead unlocked.
int dos_lock_other_directory(const std::string &path);
void dos_unlock_other_directory(int lock);

} // namespace tvx
