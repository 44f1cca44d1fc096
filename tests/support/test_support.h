#pragma once
// Shared pieces of the tests: a temporary directory to work in, a FileTable made to order, and
// whole program sessions driven by keys through the headless terminal.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/fs/dos_types.h"
#include "support/headless.h"
#include "support/host_faults.h"

namespace tvx::test {

// The last listing of the current directory (made anew) as entries in the listing's order,
// each with its host name, attributes, size, date and time. 0, or 1 when the directory cannot
// be read or there was no memory.
int dos_find_files(std::vector<DosEntry> &out);

// Creates a fresh temporary directory (and a fresh state directory) and makes it the current
// directory; removes them and goes back on destruction.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string path;
    std::string old_cwd;
    // The state directory of the programs run meanwhile ($XDG_STATE_HOME), a fresh one.
    std::string state;

    // Writes a file (relative to path) with the given bytes.
    void write(const std::string &name, const std::string &bytes) const;
    // write, with the file's time an hour back: a file at rest, which the program does not take
    // for one another program may be in the middle of writing (and so read again after a pause).
    void write_settled(const std::string &name, const std::string &bytes) const;
    std::string read(const std::string &name) const;
    bool exists(const std::string &name) const;
    void mkdir(const std::string &name) const;
    std::string sub(const std::string &name) const { return path + "/" + name; }

  private:
    // XDG_STATE_HOME as this directory sets it, and the entry it replaced (nullptr: none); put
    // in place with putenv, which copies nothing, so that a test loop or a fuzz target that makes
    // a TempDir a run does not grow the environment a run.
    std::string state_entry;
    char *saved_state_entry = nullptr;
};

// A record for make_file_table: a DOS name ("< Deleted > " for a deleted record) and its note.
struct TableEntry {
    std::string name;
    std::string note;
};

// Replaces the FileTable with these records, in this order: each name's name field, the zero
// byte, the note padded with spaces to note_size. The storage is the heap's, twice the table
// as a scan leaves it, so release_file_table frees it.
void make_file_table(const std::vector<TableEntry> &entries, int note_size);

// Puts every subsystem back to a fresh process's state, with a virtual clock and a headless
// terminal of the given script; the returned terminal stays valid until the next call.
HeadlessTerminal &fresh_program(std::vector<std::string> script = {});

struct SessionResult {
    int status = -1;
    std::vector<ScreenSnapshot> screens; // one per key read, before the key
    ScreenSnapshot final_screen;         // the grid as it was at the end
    std::vector<int> beeps;
};

// Runs the whole program in the current directory with the script. on_key, when given, is
// called at every key read (index of the key about to be read). The entries of typed_ahead
// are waiting in the terminal before the program looks for them (HeadlessTerminal).
SessionResult run_session(const std::vector<std::string> &script,
                          std::function<void(std::size_t, const ScreenSnapshot &)> on_key = {},
                          const std::set<std::size_t> &typed_ahead = {});

// The regular files of a folder (recovery files, say), as paths in name order; sub-folders
// (another feature's records) are not among them.
std::vector<std::string> files_in(const std::string &path);
// The bytes of a file ("" when it cannot be read).
std::string file_bytes(const std::string &path);

// The message box's text, its two rows joined, trailing blanks gone ("" when none shows).
std::string message_box_text(const ScreenSnapshot &s);
// How many of the screens read before a key show that message.
int times_shown(const SessionResult &r, const std::string &text);

struct ScriptRun {
    int status = -1;
    std::string out, err;
};
// Runs a mode of the command line in this process, on the current directory, as a fresh
// program; before, when given, runs just before the mode does.
ScriptRun run_script(RunMode mode, const std::string &file = "", const char *text = nullptr,
                     const std::function<void()> &before = {});

// Runs fn in a child process without root's rights (root ignores permission bits); returns
// fn's result.
int as_unprivileged(const std::function<int()> &fn);

// Sets (value nullptr: removes) an environment variable until the end of the scope.
struct ScopedEnv {
    ScopedEnv(const char *name, const char *value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;
    std::string name, saved;
    bool had = false;
};

// n Backspace keys: over a field's whole text, so that what follows is typed from its start.
std::string erase(std::size_t n);
// True when some screen of the session showed text at column, row.
bool shown(const SessionResult &r, int column, int row, const std::string &text);

// Text of a row of a snapshot, code page 437 bytes.
std::string row_text(const ScreenSnapshot &s, int row);

} // namespace tvx::test
