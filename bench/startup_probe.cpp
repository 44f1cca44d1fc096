// One process doing what start-up does to a directory, without a screen, for bench/run.sh to
// time whole and to read the peak memory of:
//
//   startup_probe make N DIR        make DIR with N empty files (once; kept for later runs)
//   startup_probe fill NOTESIZE DIR give every file of DIR a note of NOTESIZE characters, saved
//   startup_probe load DIR          options, header, scan and sort, match, comments; prints
//                                   "entries record_size peak_kib"
//   startup_probe save DIR RUNS     loads, then saves every record RUNS times (F2); prints the
//                                   median seconds of one save
//   startup_probe peak CMD ARGS...  runs CMD, its output thrown away; prints its peak kib (also
//                                   when it exits with a failure, not when it could not start)
//   startup_probe screen DIR        starts the full-screen program in DIR on a headless terminal
//                                   (a process of its own); prints the seconds from its start to
//                                   the logo's first frame and to the first list row:
//                                   "logo_s list_s"
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/script_modes.h"
#include "bench_files.h"
#include "platform/terminal/terminal.h"
#include "store/config_block.h"
#include "store/file_table.h"
#include "store/notes_db.h"
#include "support/headless.h"

namespace {

int enter(const std::string &dir, tvx::NotesLock lock) {
    if (tvx::enter_directory(dir, stderr) != 0) return 1;
    std::vector<std::string> held;
    if (tvx::load_notes(lock, held) != 0) {
        std::fprintf(stderr, "startup_probe: %s did not load\n", dir.c_str());
        for (const std::string &m : held)
            std::fprintf(stderr, "startup_probe: %s\n", m.c_str());
        return 1;
    }
    return 0;
}

int fill(int note_size, const std::string &dir) {
    if (tvx::enter_directory(dir, stderr) != 0) return 1;
    unlink(tvx::NotesFileName);
    if (enter(".", tvx::NotesLock::Take) != 0) return 1;
    // The note length of the options in force, as a change of note size leaves it.
    tvx::Config->NoteSize = note_size;
    tvx::Files.NoteSize = note_size;
    if (tvx::load_file_table() != tvx::TableLoad::Loaded) return 1;
    for (std::size_t i = 0; i < tvx::Files.EntryCount; ++i) {
        char text[32];
        int n = std::snprintf(text, sizeof text, "note %zu ", i);
        std::uint8_t *note = tvx::Files.note(i);
        for (int k = 0; k < tvx::Files.NoteSize; ++k)
            note[k] = static_cast<std::uint8_t>(text[k % n]);
    }
    return tvx::save_notes(0).saved() ? 0 : 1;
}

long peak_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int save(const std::string &dir, int runs) {
    if (enter(dir, tvx::NotesLock::Take) != 0) return 1;
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        auto start = std::chrono::steady_clock::now();
        if (!tvx::save_notes(0).saved()) return 1;
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%.6f\n", times[times.size() / 2]);
    return 0;
}

// The peak resident memory of a command, as the kernel counted it.
int peak(char **command) {
    pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        execvp(command[0], command);
        _exit(127);
    }
    int status = 0;
    rusage u{};
    // Whatever its exit status: a load that says a problem (and exits 1) has still loaded.
    if (wait4(child, &status, 0, &u) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 127)
        return 1;
    std::printf("%ld\n", u.ru_maxrss);
    return 0;
}

double monotonic_s() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The headless terminal on the real clock: a timed read waits its time (the logo's wait takes
// no CPU from the load), and each frame is looked at for the logo and then for the first row.
struct WatchedTerminal : tvx::HeadlessTerminal {
    double start = 0, logo = 0;
    long read_bytes(unsigned char *buffer, std::size_t n, int timeout_ms) override {
        if (timeout_ms >= 0) {
            poll(nullptr, 0, timeout_ms);
            return 0;
        }
        return tvx::HeadlessTerminal::read_bytes(buffer, n, timeout_ms);
    }
    void write_bytes(const char *data, std::size_t n) override {
        tvx::HeadlessTerminal::write_bytes(data, n);
        if (listed) return;
        if (logo == 0 && last.text(30, 8, 19) == " T A M R O V E X   ") logo = monotonic_s();
        if (logo != 0 && last.text(30, 8, 19) != " T A M R O V E X   " &&
            last.text(2, 3, 12) != std::string(12, ' ')) {
            listed = true;
            std::printf("%.4f %.4f\n", logo - start, monotonic_s() - start);
            std::fflush(stdout);
        }
    }
    bool listed = false;
};

// The child of screen: the program in dir, timed from start (the parent's clock before the fork).
int screen_run(const std::string &dir, double start) {
    if (chdir(dir.c_str()) != 0) return 1;
    static WatchedTerminal term;
    term.start = start;
    tvx::terminal_use_backend(&term);
    // The script is empty: the first key read is a hang-up, and the program ends as it does
    // then (what the load recorded for following is kept for the next run).
    tvx::run_program();
    if (term.listed) return 0;
    std::fprintf(stderr, "startup_probe: the list was never shown\n");
    return 1;
}

int screen(char *self, const std::string &dir) {
    char start[32];
    std::snprintf(start, sizeof start, "%.6f", monotonic_s());
    pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        char mode[] = "screen-run";
        char *args[] = {self, mode, const_cast<char *>(dir.c_str()), start, nullptr};
        execv("/proc/self/exe", args);
        _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The tests' support, which this program links, points XDG_STATE_HOME at the tests' own state
// folder before main. The caller's (a state directory that cannot be used, which turns
// following off; or the benchmarks' own) is put back from the environment this process was
// started with, for its own saves and for the commands it runs.
void restore_callers_state_home() {
    std::FILE *f = std::fopen("/proc/self/environ", "rb");
    if (!f) return;
    std::string environment;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        environment.append(chunk, got);
    std::fclose(f);
    const std::string name = "XDG_STATE_HOME=";
    for (std::size_t at = 0; at < environment.size();) {
        std::size_t end = environment.find('\0', at);
        if (end == std::string::npos) end = environment.size();
        if (environment.compare(at, name.size(), name) == 0) {
            setenv("XDG_STATE_HOME",
                   environment.substr(at + name.size(), end - at - name.size()).c_str(), 1);
            return;
        }
        at = end + 1;
    }
    unsetenv("XDG_STATE_HOME");
}

} // namespace

int main(int argc, char **argv) {
    restore_callers_state_home();
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc == 4)
        return tvx::bench::make_bench_files(std::atol(argv[2]), argv[3]);
    if (mode == "fill" && argc == 4) return fill(std::atoi(argv[2]), argv[3]);
    if (mode == "save" && argc == 4) return save(argv[2], std::max(1, std::atoi(argv[3])));
    if (mode == "peak" && argc > 2) return peak(argv + 2);
    if (mode == "screen" && argc == 3) return screen(argv[0], argv[2]);
    if (mode == "screen-run" && argc == 4) return screen_run(argv[2], std::atof(argv[3]));
    if (mode == "load" && argc == 3) {
        if (enter(argv[2], tvx::NotesLock::None) != 0) return 1;
        std::printf("%zu %d %ld\n", tvx::Files.EntryCount, tvx::Files.RecordSize, peak_kib());
        return 0;
    }
    std::fprintf(stderr, "usage: startup_probe make N DIR | fill NOTESIZE DIR | load DIR | "
                         "save DIR RUNS | peak CMD ARGS... | screen DIR\n");
    return 2;
}
