#pragma once
// Files the program keeps for the user in the state directory (recovery.h), beside the recovery
// files, and shared by every program the user runs: each is replaced whole (written aside, then
// renamed), so a reader sees the old file or the new one, and a change is made under a lock of
// its own, so that two programs take turns instead of writing over each other.
#include <cstdint>
#include <functional>
#include <string>

namespace tvx {

// name is relative to the state directory ("follow/notes-index"); its folders are made, mode
// 0700, as needed.
// 0 and the file's bytes; 1 when there is none or it cannot be read (bytes empty).
int state_file_read(const char *name, std::string &bytes);
// Reads the file, lets update change its bytes (empty when there is none) and writes them back
// when update returns true, all under an flock on "name.lock". 0 done, 1 failed (errno set;
// the file as it was).
int state_file_update(const char *name, const std::function<bool(std::string &)> &update);

// The time of day as the system has it, in seconds since 1970, and as local time for people:
// "2026-01-31 14:22:03".
std::int64_t wall_clock_seconds();
std::string local_time_text(std::int64_t seconds);

} // namespace tvx
