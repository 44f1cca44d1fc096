/*
 * Gives a test its own place to run the program in and ways to read back what it did. A TempDir
 * moves the process into a new folder with a state directory of its own; fresh_program then resets
 * the program and installs a headless terminal, and run_session or run_script runs the program on
 * top of that. Screens come back as snapshots and files as bytes, which small helpers search.
 * Working directory, environment, file table and terminal are process-wide, so such runs cannot
 * overlap in one process.
 */
#include "support/test_support.h"
#include "support/host_faults.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <ios>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "app/script_modes.h"
#include "platform/base/clock.h"
#include "platform/base/memory.h"
#include "platform/fs/dosfs.h"
#include "platform/fs/dosfs_internal.h"
#include "platform/terminal/terminal.h"
#include "store/file_table.h"
#include "support/program_state.h"

namespace tvx::test {
namespace {

// Works depth first, since rmdir takes just an empty directory. lstat keeps a symbolic link from
// being followed: the link itself is unlinked and its target stays. Errors are ignored.
void remove_tree(const std::string &path) {
    DIR *d = opendir(path.c_str());
    if (d) {
        while (dirent *e = readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            std::string p = path + "/" + e->d_name;
            struct stat st {};
            if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                // A test may have taken away the rights needed to list or empty this folder.
                chmod(p.c_str(), 0700);
                remove_tree(p);
            } else {
                unlink(p.c_str());
            }
        }
        closedir(d);
    }
    rmdir(path.c_str());
}

std::unique_ptr<HeadlessTerminal> current_terminal;

// The program keeps files in the user's state directory (recovery files, what follows the
// notes): in the tests (and the programs they start) that is a folder of their own, never the
// user's, and each TempDir has a fresh one, so that no test sees what another one left there
// (an inode of one test's files may come back in the next one's).
const bool StateHomeSet = [] {
    const char *base = std::getenv("TMPDIR");
    std::string dir = std::string(base && *base ? base : "/tmp") + "/tamrovex-test-state";
    return setenv("XDG_STATE_HOME", dir.c_str(), 1) == 0;
}();

} // namespace

int dos_find_files(std::vector<DosEntry> &out) {
    out.clear();
    std::size_t count = 0;
    std::uint64_t total = 0;
    if (dos_list_directory(count, total) != 0) return 1;
    const dosfs::View &view = dosfs::Fs.Listing;
    std::vector<std::uint32_t> order(count);
    if (!view.in_host_order(order.data())) return 1;
    out.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        DosEntry &e = out[k];
        view.dos_name(order[k], e.name);
        e.host_name = view.host(order[k]);
        struct stat st {};
        // A name whose stat fails, such as a dangling link, stays in the result with its other
        // fields as resize made them.
        if (stat(e.host_name.c_str(), &st) != 0) continue;
        e.attributes = dosfs::attributes_of(e.host_name, st);
        e.size = static_cast<std::uint64_t>(st.st_size);
        dos_pack_time(st.st_mtime, e.date, e.time);
    }
    return 0;
}

TempDir::TempDir() {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) old_cwd = cwd;
    const char *base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tamrovex-test-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) std::abort();
    path = buf.data();
    // The state directory lies beside the test's folder, not in it, so that it does not turn up in
    // listings.
    std::string state_tmpl = path + "-state-XXXXXX";
    std::vector<char> state_buf(state_tmpl.begin(), state_tmpl.end());
    state_buf.push_back('\0');
    if (!mkdtemp(state_buf.data())) std::abort();
    state = state_buf.data();
    static const char Name[] = "XDG_STATE_HOME=";
    // getenv points at the value inside the NAME=value entry; going back 15 characters, the name
    // and its equals sign, gives the entry itself, which putenv can put back later.
    if (char *old = std::getenv("XDG_STATE_HOME")) saved_state_entry = old - (sizeof Name - 1);
    state_entry = Name + state;
    // The environment now points into state_entry's buffer, so the string must stay unchanged
    // until the destructor has replaced the entry.
    putenv(state_entry.data());
    if (chdir(path.c_str()) != 0) std::abort();
}

TempDir::~TempDir() {
    if (!old_cwd.empty() && chdir(old_cwd.c_str()) != 0) {
    }
    // remove_tree restores the rights of subfolders, but not of the folder it is given.
    chmod(path.c_str(), 0700);
    remove_tree(path);
    remove_tree(state);
    // This must happen before state_entry is destroyed, or the environment would point at freed
    // memory. Nested TempDirs therefore have to end in reverse order.
    if (saved_state_entry)
        putenv(saved_state_entry);
    else
        unsetenv("XDG_STATE_HOME");
}

void TempDir::write(const std::string &name, const std::string &bytes) const {
    std::ofstream f(sub(name), std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempDir::write_settled(const std::string &name, const std::string &bytes) const {
    write(name, bytes);
    timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, sub(name).c_str(), times, 0);
}

std::string TempDir::read(const std::string &name) const {
    return file_bytes(sub(name));
}

bool TempDir::exists(const std::string &name) const {
    struct stat st {};
    return lstat(sub(name).c_str(), &st) == 0;
}

void TempDir::mkdir(const std::string &name) const {
    ::mkdir(sub(name).c_str(), 0755);
}

void make_file_table(const std::vector<TableEntry> &entries, int note_size) {
    release_file_table();
    Files.NoteSize = note_size;
    Files.RecordSize = NoteOffset + note_size;
    Files.EntryCount = entries.size();
    Files.table_size = entries.size() * static_cast<std::size_t>(Files.RecordSize);
    if (entries.empty()) return;
    Files.capacity = Files.table_size;
    Files.storage = static_cast<std::uint8_t *>(mem_alloc(Files.capacity));
    if (!Files.storage) std::abort();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TableEntry &e = entries[i];
        if (e.name == DeletedNameField)
            std::memcpy(Files.record(i), DeletedNameField, NameFieldSize);
        else
            make_name_field(e.name.c_str(), Files.record(i));
        Files.record(i)[NameFieldSize] = 0;
        // Cut first, then padded, so that a note fills exactly note_size bytes: with size 4,
        // "other" becomes "othe" and "ab" gets two spaces.
        std::string note = e.note.substr(0, static_cast<std::size_t>(note_size));
        note.resize(static_cast<std::size_t>(note_size), ' ');
        std::memcpy(Files.note(i), note.data(), note.size());
    }
}

HeadlessTerminal &fresh_program(std::vector<std::string> script) {
    // The reset runs while the previous terminal still exists; the assignment below destroys that
    // one. The backend is passed as a bare pointer, with current_terminal as the owner.
    reset_program_state();
    clock_use_virtual(true);
    current_terminal = std::make_unique<HeadlessTerminal>();
    current_terminal->script = std::move(script);
    terminal_use_backend(current_terminal.get());
    return *current_terminal;
}

SessionResult run_session(const std::vector<std::string> &script,
                          std::function<void(std::size_t, const ScreenSnapshot &)> on_key,
                          const std::set<std::size_t> &typed_ahead) {
    SessionResult result;
    HeadlessTerminal &term = fresh_program(script);
    term.typed_ahead = typed_ahead;
    // The callback refers to locals of this function, so the terminal must not read keys after it
    // returns. The screen is stored before on_key runs, so a hook that changes something cannot
    // alter the picture already taken.
    term.on_key_read = [&](std::size_t index, const ScreenSnapshot &s) {
        result.screens.push_back(s);
        if (on_key) on_key(index, s);
    };
    result.status = run_program();
    result.final_screen = term.last;
    result.beeps = term.last.beeps;
    return result;
}

ScriptRun run_script(RunMode mode, const std::string &file, const char *text,
                     const std::function<void()> &before) {
    fresh_program();
    CommandLine line;
    line.mode = mode;
    line.file = file;
    line.set_note = text != nullptr;
    if (text) line.text = text;
    std::FILE *out = std::tmpfile(), *err = std::tmpfile();
    ScriptRun r;
    if (!out || !err) return r;
    // Runs after the reset, so that what it sets up is not undone by it.
    if (before) before();
    r.status = run_script_mode(line, out, err);
    for (auto [f, into] : {std::pair{out, &r.out}, std::pair{err, &r.err}}) {
        std::rewind(f);
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            into->append(buf, n);
        std::fclose(f);
    }
    return r;
}

// The result travels as an exit status and has to fit 0 to 255: 256 would come back as 0. The
// child works on its own copy of memory, so variables fn changes, and test failures recorded
// there, do not reach the parent. -1 means that the child did not exit normally.
int as_unprivileged(const std::function<int()> &fn) {
    pid_t pid = fork();
    if (pid == 0) {
        // The group goes first, because after setuid the process has no right to change it. 99
        // reports that the rights could not be given up.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        // _exit skips the exit handlers and the stdio buffers copied from the parent, whose
        // contents could otherwise be written twice.
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScopedEnv::ScopedEnv(const char *variable, const char *value) : name(variable) {
    // had tells a variable set to an empty string from one that was not set.
    if (const char *old = std::getenv(variable)) {
        saved = old;
        had = true;
    }
    if (value)
        setenv(variable, value, 1);
    else
        unsetenv(variable);
}

ScopedEnv::~ScopedEnv() {
    if (had)
        setenv(name.c_str(), saved.c_str(), 1);
    else
        unsetenv(name.c_str());
}

std::string row_text(const ScreenSnapshot &s, int row) {
    return s.text(0, row, 80);
}

std::string erase(std::size_t n) {
    return std::string(n, '\x7f');
}

bool shown(const SessionResult &r, int column, int row, const std::string &text) {
    for (const ScreenSnapshot &s : r.screens)
        if (s.text(column, row, static_cast<int>(text.size())) == text) return true;
    return false;
}

namespace {
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}
} // namespace

// Reads fixed cells: row 11 from column 20 and row 12 from column 27, both up to column 61. The
// second row starts seven columns further in, the width of a prefix such as "4021 - ".
std::string message_box_text(const ScreenSnapshot &s) {
    std::string second = trimmed(s.text(27, 12, 35));
    return trimmed(s.text(20, 11, 42)) + (second.empty() ? "" : " " + second);
}

int times_shown(const SessionResult &r, const std::string &text) {
    int n = 0;
    // Counts screens, not appearances: a box that stays up over three key reads counts three
    // times.
    for (const ScreenSnapshot &s : r.screens)
        n += message_box_text(s) == text;
    return n;
}

std::vector<std::string> files_in(const std::string &path) {
    std::vector<std::string> out;
    if (DIR *d = opendir(path.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string file = path + "/" + e->d_name;
            struct stat st {};
            // lstat leaves out symbolic links, also those that lead to regular files.
            if (e->d_name[0] != '.' && lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                out.push_back(file);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string file_bytes(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace tvx::test
