/*
 * Runs the built program in a tmux pane and observes it from outside, through the screen, two
 * files and /proc. The constructor's shell command leaves the process id and standard error in
 * files, which pid() and err() read back, while the exit status is read off the pane. The /proc
 * helpers match open descriptors to a file by device and inode; writers_of and FileLooks are built
 * on them. Whatever depends on another process's timing goes through wait_until or tmux's own
 * waits.
 */
#include "support/real_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ios>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tvx::test {
namespace {

using Clock = std::chrono::steady_clock;

std::string read_text(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Calls each(pid, fd path, fdinfo path) for every open file descriptor of every process.
template <class F> void each_descriptor(F each) {
    DIR *proc = opendir("/proc");
    if (!proc) return;
    while (dirent *p = readdir(proc)) {
        char *end = nullptr;
        long pid = std::strtol(p->d_name, &end, 10);
        // Only names that are a number throughout are processes; "self" or "meminfo" stop strtol
        // early.
        if (pid <= 0 || *end) continue;
        const std::string base = std::string("/proc/") + p->d_name;
        DIR *fds = opendir((base + "/fd").c_str());
        // The process may have ended since it was listed, or belong to another user; it is passed
        // over.
        if (!fds) continue;
        while (dirent *f = readdir(fds)) {
            if (f->d_name[0] == '.') continue;
            each(static_cast<pid_t>(pid), base + "/fd/" + f->d_name, base + "/fdinfo/" + f->d_name);
        }
        closedir(fds);
    }
    closedir(proc);
}

bool same_file(const std::string &fd_path, const struct stat &file) {
    struct stat st {};
    // stat follows the /proc link to the open file itself, so a file renamed since it was opened
    // still matches.
    return stat(fd_path.c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

// The open flags of a descriptor, from its fdinfo ("flags:\t0100002", octal).
int open_flags(const std::string &fdinfo) {
    std::istringstream in(read_text(fdinfo));
    std::string key, value;
    while (in >> key >> value)
        if (key == "flags:") return static_cast<int>(std::strtol(value.c_str(), nullptr, 8));
    // A descriptor closed in the meantime reads as no text and gives 0, which is O_RDONLY, so
    // writers_of does not count it.
    return 0;
}

} // namespace

bool wait_until(const std::function<bool()> &done, int timeout_ms, int every_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Asked before the clock is looked at, so done() runs at least once even with a timeout of
        // 0, and once more after the last sleep.
        if (done()) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(every_ms));
    }
}

std::vector<pid_t> writers_of(const std::string &path, pid_t except) {
    std::vector<pid_t> out;
    struct stat file {};
    if (stat(path.c_str(), &file) != 0) return out;
    each_descriptor([&](pid_t pid, const std::string &fd, const std::string &info) {
        if (pid == except || !same_file(fd, file)) return;
        // The access mode is a value, not a set of bits: 0100002 masks to 2, O_RDWR, and counts as
        // O_WRONLY does. A process with two such descriptors is listed twice.
        if ((open_flags(info) & O_ACCMODE) != O_RDONLY) out.push_back(pid);
    });
    return out;
}

std::vector<int> descriptors_of(pid_t pid, const struct stat &file) {
    std::vector<int> out;
    const std::string base = "/proc/" + std::to_string(pid) + "/fd";
    DIR *fds = opendir(base.c_str());
    if (!fds) return out;
    while (dirent *f = readdir(fds))
        if (f->d_name[0] != '.' && same_file(base + "/" + f->d_name, file))
            out.push_back(std::atoi(f->d_name));
    closedir(fds);
    return out;
}

// The inner sh writes its own id and then becomes the program by exec, which keeps the id, so the
// pid file names the program and not a shell. The binary's path is handed over as $0. The outer
// shell prints the status, and its sleep keeps the pane open long enough for exit_status() to read
// it.
RealProgram::RealProgram(const std::string &directory, const std::string &state,
                         const std::string &pid, const std::string &err)
    : pid_path(pid), err_path(err),
      tmux("cd " + shell_quote(directory) + " && XDG_STATE_HOME=" + shell_quote(state) +
           " sh -c 'echo $$ > " + shell_quote(pid) + "; exec \"$0\" 2> " + shell_quote(err) + "' " +
           shell_quote(tamrovex_binary()) + "; echo EXIT=$?; sleep 60") {}

bool RealProgram::ready() {
    return tmux.wait_for("Esc-Menu", 20000) && tmux.wait_gone("Version 3.01", 20000);
}

pid_t RealProgram::pid() {
    pid_t pid = -1;
    wait_until([&] {
        // A file that is missing or still empty gives 0, so the wait goes on until the shell has
        // written the id.
        pid = static_cast<pid_t>(std::atol(read_text(pid_path).c_str()));
        return pid > 0;
    });
    return pid > 0 ? pid : -1;
}

void RealProgram::signal(int sig) {
    // The test for p > 0 matters: kill with -1 would signal every process the test may signal.
    if (pid_t p = pid(); p > 0) kill(p, sig);
}

bool RealProgram::quit() {
    tmux.send({"Escape", "Left", "Enter"});
    if (!tmux.wait_for("Exit  TAMROVEX ?")) return false;
    tmux.send({"y"});
    // True means the answer was sent, not that the program has ended; exit_status() waits for
    // that.
    return true;
}

int RealProgram::exit_status(int timeout_ms) {
    if (!tmux.wait_for("EXIT=", timeout_ms)) return -1;
    const std::string screen = tmux.screen_text();
    // atoi starts after the five characters of "EXIT=" and stops at the first non-digit.
    return std::atoi(screen.c_str() + screen.find("EXIT=") + 5);
}

std::string RealProgram::err() const {
    return read_text(err_path);
}

FileLooks::FileLooks(const std::string &path, pid_t looker_pid)
    : fd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)), looker(looker_pid) {
    stat(path.c_str(), &file);
    // The watch is set before the descriptors are listed: a read-only open that falls in between
    // counts as held, but its close still arrives as an event.
    if (fd >= 0) inotify_add_watch(fd, path.c_str(), IN_CLOSE_NOWRITE);
    held = descriptors_of(looker, file);
}

FileLooks::~FileLooks() {
    if (fd >= 0) close(fd);
}

bool FileLooks::wait(int timeout_ms) {
    return wait_until(
        [&] {
            // A timeout of 0 only asks, leaving the waiting to wait_until. If inotify gave no
            // descriptor, poll ignores the negative fd and the descriptor check below decides
            // alone.
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 0) == 1) {
                char events[4096];
                if (read(fd, events, sizeof events) > 0) return true;
            }
            // Catches a look still in progress, whose close has not come yet.
            for (int d : descriptors_of(looker, file))
                if (std::find(held.begin(), held.end(), d) == held.end()) return true;
            return false;
        },
        timeout_ms);
}

} // namespace tvx::test
