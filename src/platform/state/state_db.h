#pragma once
// The user's state database: one SQLite file, "follow/state.sqlite" in the state directory
// (recovery.h), shared by every program the user runs. WAL mode, one transaction per change,
// a busy timeout so that several programs take turns; `sqlite3` reads it:
//   directories(id, path, digest)
//       each directory of the index by its number, and a digest of it as last recorded;
//   files(directory, name, dos_name, device, inode, born, note, pending, seen)
//       the identity index: each noted file (and each file that had a note and lost it here)
//       as the program last saw it, its directory by number; pending: a note shown on the file
//       that its directory's TAMRO###.DB does not hold yet (it followed, or a save is under
//       way); the view file_paths shows the same rows with the directory's path;
//   identities(device, inode, directory, name)
//       the index of files by identity, a table of its own so that a load recording a
//       directory writes it in its own order (state_db.cpp);
//   lost(id, directory, name, dos_name, device, inode, born, note, time)
//       the lost-and-found: notes dropped with nowhere to go, whole, the oldest first to go;
//   memory(directory, kind, bytes)
//       what an export or import agreed on for a directory ("descript", and room for others);
//   meta(key, value)
//       the schema's version (2; a database of 1, which kept each row's path, is brought to it
//       when opened).
// Identity is the file system's id (statfs f_fsid, else the device) and the inode, with the
// birth time where the file system keeps one: nothing of the host name.
#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

struct StateEntry {
    std::string directory, name; // host path's directory and name
    std::uint8_t field[12] = {}; // the DOS name field the directory's database knows it by
    std::uint64_t device = 0, inode = 0;
    std::int64_t born = 0;
    std::string note; // code page 437 bytes, trailing blanks dropped; "" none
    bool pending = false;
    std::int64_t time = 0;
    std::int64_t id = 0; // lost: its row
    std::string path() const { return directory == "/" ? "/" + name : directory + "/" + name; }
};

// Opens the database once per run (made, with its folder, when missing). 0 ready; 1 the state
// directory or its database cannot be used: state_db_problem() says why. Never blocks on a
// FIFO, never writes over a file it cannot read.
int state_db_open();
const std::string &state_db_problem();
// Whether the database is open (a problem may still have been met on the way: an older file).
bool state_db_ready();
// At a load or a save: the database opened earlier is still the file at its path, in a folder
// this user can write (it may have been made unwritable, or replaced by a regular file, since):
// 0. Else it is closed for the rest of the run, state_db_problem() says why, and 1.
int state_db_check();
// Whether the problem was said this run; marks it said.
bool state_db_problem_said();

// Reads: 0, or 1 (the database cannot be used).
int state_db_files_in(const std::string &directory, std::vector<StateEntry> &out);
int state_db_files_with_identity(std::uint64_t device, std::uint64_t inode,
                                 std::vector<StateEntry> &out);
int state_db_lost_with_identity(std::uint64_t device, std::uint64_t inode,
                                std::vector<StateEntry> &out);
int state_db_lost_in(const std::string &directory, std::vector<StateEntry> &out);
int state_db_lost_all(std::vector<StateEntry> &out);
std::int64_t state_db_count(const char *table);
// Whether the table holds any row (no count of them).
bool state_db_any(const char *table);
// The index's entry of one path: 0 (found says whether there is one), or 1.
int state_db_file_at(const std::string &directory, const std::string &name, StateEntry &out,
                     bool &found);

// One transaction: begin, the changes, commit (0) or roll back. Each change 0, or 1.
// durable: the commit is on the disk before it returns (what a save drops, before the save
// replaces the database); else it survives the program killed, not the machine's end.
int state_db_begin(bool durable = false);
int state_db_commit();
void state_db_rollback();
int state_db_put_file(const StateEntry &e);
int state_db_delete_file(const std::string &directory, const std::string &name);
int state_db_clear_pending(const std::string &directory);
int state_db_clear_pending_of(const std::string &directory, const std::string &name);
int state_db_put_lost(const StateEntry &e); // replaces one of the same path
int state_db_delete_lost(std::int64_t id);
// The lost notes kept for a path: how many went (-1 on failure).
int state_db_delete_lost_path(const std::string &directory, const std::string &name);
// What the index last knew of a directory as a whole (a digest of its entries), 0 none.
std::uint64_t state_db_digest(const std::string &directory);
int state_db_set_digest(const std::string &directory, std::uint64_t digest);

// The memory of a directory: 0 and its bytes, 1 none. Written: 0, or 1.
int state_db_memory_read(const std::string &directory, const char *kind, std::string &bytes);
int state_db_memory_write(const std::string &directory, const char *kind, const std::string &bytes);

// The lost-and-found keeps at most this many notes, the oldest going first.
constexpr std::int64_t MostLostNotes = 10'000'000;
// The identity index keeps every noted file of ten million: past that, the entries seen
// longest ago go first (a pending one, whose note no database holds yet, never).
constexpr std::int64_t MostIndexedFiles = 10'000'000;
// Lets the oldest entries of the index go, down to most: how many went (-1 on failure). One
// pass over the table: for the loads that record many files at once.
std::int64_t state_db_cap_files(std::int64_t most = MostIndexedFiles);

void state_db_reset(); // closes it: the next use opens it again
// The file system id of the directory at path (statfs's f_fsid, else its device): what a
// file's device is recorded as.
std::uint64_t volume_of(const std::string &path, std::uint64_t device);

} // namespace tvx
