#pragma once
// The real binary full screen in a tmux pane, for the tests where another process writes the
// notes file while the program saves: its process id, its exit status, standard error kept in a
// file; and the events those tests wait for instead of a time: a file held open for writing by
// some process, the program looking at a file.
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "support/tmux.h"

namespace tvx::test {

// Waits until done() holds, asking every every_ms for up to timeout_ms; its last answer.
bool wait_until(const std::function<bool()> &done, int timeout_ms = 20000, int every_ms = 10);

// The processes that hold the file at path (its device and inode as it is now) open for
// writing, but for except.
std::vector<pid_t> writers_of(const std::string &path, pid_t except = 0);
// The descriptors by which process pid holds the file of that stat open.
std::vector<int> descriptors_of(pid_t pid, const struct stat &file);

// The program at work in directory, with standard error in err_path and recovery files in
// state/tamrovex; the pane shows "EXIT=n" once it has ended.
struct RealProgram {
    RealProgram(const std::string &directory, const std::string &state, const std::string &pid_path,
                const std::string &err_path);
    // Waits for the main screen (the logo gone): the notes loaded.
    bool ready();
    // The program's process id (-1 when it did not start).
    pid_t pid();
    void signal(int sig);
    // Esc, Left onto Quit, Enter, and "y" once "0015" asks.
    bool quit();
    // The exit status once "EXIT=n" shows (-1 when it does not within timeout_ms).
    int exit_status(int timeout_ms = 30000);
    bool shows(const std::string &text) {
        return tmux.screen_text().find(text) != std::string::npos;
    }
    std::string err() const;

    std::string pid_path, err_path;
    Tmux tmux;
};

// Watches one file for the program's next look at it: an open of it for reading closed again,
// or the program holding it by a descriptor it did not hold when the watch began (it may keep
// the file it loaded open all along).
struct FileLooks {
    FileLooks(const std::string &path, pid_t looker);
    ~FileLooks();
    FileLooks(const FileLooks &) = delete;
    FileLooks &operator=(const FileLooks &) = delete;
    // True once the looker has looked.
    bool wait(int timeout_ms = 20000);

    int fd = -1;
    pid_t looker;
    struct stat file {};
    std::vector<int> held; // the looker's descriptors of the file when the watch began
};

} // namespace tvx::test
