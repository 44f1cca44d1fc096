/*
 * Drives a program in a real terminal through the tmux command line. A Tmux object has a server of
 * its own, reached by the socket name its commands pass with -L; keys go in with send-keys, and
 * the screen comes back as captured text, which the wait functions poll. The destructor notes the
 * pane's processes before it stops the server, then waits for them and kills what is left.
 * Commands pass through the shell, so keys, formats and the program's command line go through
 * shell_quote.
 */
#include "support/tmux.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tvx::test {
namespace {

std::string run(const std::string &command) {
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    pclose(p);
    return out;
}

// Together with the process id this gives the Tmux objects of one test process different socket
// names.
int counter = 0;

} // namespace

// A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
// opens them again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string &s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

std::string tamrovex_binary() {
    const char *b = std::getenv("TAMROVEX_BINARY");
    return b ? b : "";
}

bool Tmux::available() {
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

Tmux::Tmux(const std::string &command, int columns, int rows) {
    socket = "tvx-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // /dev/null as the configuration keeps the user's own tmux settings out of the test.
    std::string cmd = "tmux -u -L " + socket + " -f /dev/null new-session -d -x " +
                      std::to_string(columns) + " -y " + std::to_string(rows) +
                      " -e LANG=C.UTF-8 -e TERM=tmux-256color " + shell_quote(command);
    std::system(cmd.c_str());
    // The status line would take one of the rows from the pane.
    std::system(("tmux -L " + socket + " set-option -g status off >/dev/null 2>&1").c_str());
}

namespace {

// The processes below `root`: every process whose chain of parents reaches it.
std::vector<pid_t> descendants(pid_t root) {
    std::vector<std::pair<pid_t, pid_t>> parents; // (pid, parent)
    if (DIR *proc = opendir("/proc")) {
        while (dirent *e = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
            if (pid <= 0) continue;
            std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
            std::string line;
            std::getline(stat, line);
            // The command name stands in parentheses and may itself hold spaces or parentheses, so
            // parsing starts after the last closing one; the state and the parent follow.
            const std::size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 2));
            char state = 0;
            pid_t parent = 0;
            if (rest >> state >> parent) parents.emplace_back(pid, parent);
        }
        closedir(proc);
    }
    // The list grows while it is walked: children found for one entry are appended and later
    // searched for their own. The root itself is the first element.
    std::vector<pid_t> below = {root};
    for (std::size_t i = 0; i < below.size(); ++i)
        for (const auto &[pid, parent] : parents)
            if (parent == below[i]) below.push_back(pid);
    return below;
}

// The process's start time (in clock ticks since boot), 0 once it has ended or become a zombie:
// with it a pid that the system gave to another process since is not taken for the same one.
unsigned long long started(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z') return 0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    // The text after the name starts at field 3, the state; the loop skips fields 3 to 21, so the
    // next read gives field 22, the start time.
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    unsigned long long start = 0;
    rest >> start;
    return start;
}

} // namespace

// The pane's programs get the hang-up of a closed window and end as they would; what is still
// there after ten seconds (a sanitizer's leak check that never finishes, under load) is killed,
// so that no test leaves a process spinning behind it.
Tmux::~Tmux() {
    // The processes must be listed while the server runs: afterwards the pane can no longer be
    // asked, and orphans have a new parent.
    const pid_t pane_pid = static_cast<pid_t>(std::atol(pane("#{pane_pid}").c_str()));
    std::vector<std::pair<pid_t, unsigned long long>> programs;
    if (pane_pid > 0)
        for (pid_t pid : descendants(pane_pid))
            programs.emplace_back(pid, started(pid));
    std::system(("tmux -L " + socket + " kill-server >/dev/null 2>&1").c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (const auto &[pid, start] : programs) {
        // A start of 0 means that the process had already ended when it was listed, so it is
        // neither awaited nor killed. The deadline is shared by all the processes, not ten seconds
        // for each.
        auto same = [&, pid = pid, start = start] { return start != 0 && started(pid) == start; };
        while (same() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (same()) kill(pid, SIGKILL);
    }
}

void Tmux::send(const std::vector<std::string> &keys, int pause_ms) {
    for (const std::string &k : keys) {
        std::system(("tmux -L " + socket + " send-keys " + shell_quote(k)).c_str());
        usleep(static_cast<useconds_t>(pause_ms) * 1000);
    }
}

std::vector<std::string> Tmux::screen() {
    std::vector<std::string> lines;
    std::istringstream in(screen_text());
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string Tmux::screen_text() {
    return run("tmux -u -L " + socket + " capture-pane -p");
}

std::string Tmux::pane(const std::string &format) {
    std::string out = run("tmux -L " + socket + " display -p " + shell_quote(format));
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

bool Tmux::wait_for(const std::string &text, int timeout_ms) {
    // Counts just the 50 ms sleeps, not the time tmux takes: 10000 allows up to 201 looks, and a
    // timeout of 0 still gives one.
    for (int waited = 0; waited <= timeout_ms; waited += 50) {
        if (screen_text().find(text) != std::string::npos) return true;
        usleep(50000);
    }
    return false;
}

bool Tmux::wait_gone(const std::string &text, int timeout_ms) {
    for (int waited = 0; waited <= timeout_ms; waited += 50) {
        if (screen_text().find(text) == std::string::npos) return true;
        usleep(50000);
    }
    return false;
}

} // namespace tvx::test
