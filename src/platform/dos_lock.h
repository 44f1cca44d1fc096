#pragma once
// The lock of the listed directory, so that two programs in one directory do not save over
// each other's notes: the first holds it while it lists the directory, the second can only
// read. It is an advisory lock (flock) on the directory itself, which stays the same file
// while the notes file is replaced by a rename, and exists when there is no notes file yet.
namespace tvx {

// Takes the lock of the current directory (keeping it when it is the one already held) and
// lets go of any other. 0: this program holds it, or the file system has no such locks;
// 1: another program holds it.
int dos_lock_directory();
// Lets go of the lock held (by closing it, so that a child sharing it keeps it for its parent).
void dos_unlock_directory();

} // namespace tvx
