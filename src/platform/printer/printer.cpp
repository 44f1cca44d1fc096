#include "platform/printer/printer.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/critical.h"
#include "platform/base/host_seam.h"
#include "platform/terminal/terminal.h"

extern char **environ; // NOLINT(readability-redundant-declaration): POSIX names no header

namespace tvx {
namespace {

constexpr std::size_t FlushSize = 16384;
// The longest a wait for lp goes without looking whether the program must end.
constexpr int WaitSliceMs = 250;
constexpr const char *DefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

enum class JobState { None, Running, Failed };

struct Job {
    JobState state = JobState::None;
    pid_t pid = -1;
    int fd = -1; // the write end of lp's standard input
    std::string pending;
    bool restore_sigchld = false; // SIGCHLD was ignored when the job started
    bool abandoned = false;       // given up because the program must end
};

Job Current;

// How long lp may take for each part of the job.
int job_timeout_ms() {
    int ms = seam::printer_timeout_ms();
    return ms > 0 ? ms : PrinterTimeoutMs;
}

void sleep_ms(int ms) {
    timespec req{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&req, nullptr);
}

// Only absolute directories are searched: a relative entry of PATH would run a program that
// happens to lie in the listed directory.
std::string find_lp() {
    const char *path = std::getenv("PATH");
    std::string list = path ? path : DefaultSearchPath;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = list.find(':', start);
        std::string dir = list.substr(start, end == std::string::npos ? end : end - start);
        if (!dir.empty() && dir[0] == '/') {
            std::string candidate = dir + (dir.back() == '/' ? "lp" : "/lp");
            struct stat st {};
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}

// lp's exit status tells whether the job was taken; with SIGCHLD ignored (inherited from the
// parent) the system would reap lp itself and the status would be lost.
void take_sigchld() {
    struct sigaction old {};
    sigaction(SIGCHLD, nullptr, &old);
    Current.restore_sigchld = old.sa_handler == SIG_IGN;
    if (!Current.restore_sigchld) return;
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGCHLD, &dfl, nullptr);
}

void give_back_sigchld() {
    if (!Current.restore_sigchld) return;
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGCHLD, &ign, nullptr);
    Current.restore_sigchld = false;
}

// Starts lp with the pipe as its standard input and its messages sent to /dev/null (they
// would land on the program's screen). False when it cannot be started.
bool start_job() {
    std::string lp = find_lp();
    if (lp.empty()) return false;
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, p[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // Signals the program ignores stay ignored across exec: lp gets the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD})
        sigaddset(&defaults, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    char arg0[] = "lp", arg1[] = "-o", arg2[] = "raw";
    char *argv[] = {arg0, arg1, arg2, nullptr};
    take_sigchld();
    pid_t pid = -1;
    int rc = posix_spawn(&pid, lp.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(p[0]);
    if (rc != 0) {
        close(p[1]);
        give_back_sigchld();
        return false;
    }
    fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
    Current.pid = pid;
    Current.fd = p[1];
    Current.state = JobState::Running;
    return true;
}

// A terminating signal came (or the terminal is gone) while the program waits for lp: the job
// is given up at once, not after the timeout, and the program ends as at that signal.
bool must_abandon() {
    if (!terminal_termination_requested()) return false;
    Current.abandoned = true;
    return true;
}

// Waits for lp to end, up to timeout_ms, then kills it; it is always reaped. True when it
// exited with status 0.
bool reap(int timeout_ms) {
    std::uint64_t deadline = clock_monotonic_ms() + static_cast<std::uint64_t>(timeout_ms);
    int status = 0;
    int step = 1;
    for (;;) {
        pid_t r = waitpid(Current.pid, &status, WNOHANG);
        if (r == Current.pid) break;
        if (r < 0 && errno != EINTR) return false;
        if (r == 0 && (clock_monotonic_ms() >= deadline || must_abandon())) {
            kill(Current.pid, SIGKILL);
            while (waitpid(Current.pid, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        if (r == 0) {
            sleep_ms(step);
            if (step < 20) step *= 2;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Hands the pending bytes to lp. False when it stopped taking them: its input was closed, or
// it took nothing for the timeout.
bool flush_pending() {
    // A broken pipe is a failed job, not the end of the program: SIGPIPE is ignored for the
    // write alone and the disposition put back.
    struct sigaction ignore {};
    struct sigaction old {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old);
    bool ok = true;
    std::size_t done = 0;
    std::uint64_t deadline = clock_monotonic_ms() + static_cast<std::uint64_t>(job_timeout_ms());
    while (done < Current.pending.size()) {
        if (must_abandon()) {
            ok = false;
            break;
        }
        ssize_t w = write(Current.fd, Current.pending.data() + done, Current.pending.size() - done);
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            deadline = clock_monotonic_ms() + static_cast<std::uint64_t>(job_timeout_ms());
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        std::uint64_t now = clock_monotonic_ms();
        if (w < 0 && errno == EAGAIN && now < deadline) {
            pollfd p{Current.fd, POLLOUT, 0};
            int slice = static_cast<int>(std::min<std::uint64_t>(deadline - now, WaitSliceMs));
            int r = poll(&p, 1, slice);
            if (r >= 0 || errno == EINTR) continue;
        }
        ok = false; // EPIPE, or no room for the whole timeout
        break;
    }
    sigaction(SIGPIPE, &old, nullptr);
    Current.pending.clear();
    return ok;
}

void forget_job(JobState state) {
    if (Current.fd >= 0) close(Current.fd);
    Current.fd = -1;
    Current.pid = -1;
    Current.pending.clear();
    give_back_sigchld();
    Current.state = state;
}

// lp stopped taking the job, or the program must end: it is killed (it may have lost bytes)
// and reaped. Only a spooler's failure is a critical error.
void fail_job() {
    close(Current.fd);
    Current.fd = -1;
    kill(Current.pid, SIGKILL);
    reap(job_timeout_ms());
    forget_job(JobState::Failed);
    if (!Current.abandoned) critical_raise(CriticalNotReady);
}

// The result of a job that ended: 0 taken, 1 failed, -1 abandoned; the next job starts clean.
int job_result(bool ok) {
    int result = Current.abandoned ? -1 : ok ? 0 : 1;
    Current.abandoned = false;
    Current.state = JobState::None;
    return result;
}

} // namespace

int printer_write(const void *data, std::size_t n) {
    if (n == 0) return Current.state == JobState::Failed ? 1 : 0;
    if (Current.state == JobState::None && !start_job()) {
        Current.state = JobState::Failed;
        critical_raise(CriticalNotReady);
        return 1;
    }
    if (Current.state == JobState::Failed) return 1;
    Current.pending.append(static_cast<const char *>(data), n);
    if (Current.pending.size() >= FlushSize && !flush_pending()) {
        fail_job();
        return 1;
    }
    return 0;
}

int printer_end_job() {
    switch (Current.state) {
    case JobState::None: return 0;
    case JobState::Failed: return job_result(false);
    case JobState::Running: break;
    }
    if (!flush_pending()) {
        fail_job();
        return job_result(false);
    }
    close(Current.fd);
    Current.fd = -1;
    bool ok = reap(job_timeout_ms());
    forget_job(JobState::None);
    if (!ok && !Current.abandoned) critical_raise(CriticalNotReady);
    return job_result(ok);
}

void printer_reset() {
    if (Current.state == JobState::Running) {
        close(Current.fd);
        Current.fd = -1;
        kill(Current.pid, SIGKILL);
        int status = 0;
        while (waitpid(Current.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    forget_job(JobState::None);
    Current.abandoned = false;
}

} // namespace tvx
