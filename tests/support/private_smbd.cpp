/*
 * Runs a Samba server of its own under a given root directory, and the client commands that talk
 * to it. start picks a port, writes the configuration, spawns smbd as the leader of a new process
 * group and polls until the port accepts; client then runs smbclient against that port through
 * run, which collects both output streams. stop and failed attempts clear the whole group, so that
 * children smbd forked do not outlive it. A positive pid marks a running server, and stop sets it
 * back to -1.
 */
#include "support/private_smbd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ios>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace tvx::test {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A port nobody listens on now: the one the system gives for port 0.
int free_port() {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool accepts(int port) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(port);
    bool ok = connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// Waits for the rest of smbd's process group to end; kills what is left after 10 s.
void reap_group(pid_t group) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    // Signal 0 sends nothing and only asks whether the group still has members. Ended children
    // count until they are waited for, so without the inner loop this one would not finish.
    while (kill(-group, 0) == 0) {
        while (waitpid(-group, nullptr, WNOHANG) > 0) {
        }
        if (Clock::now() > deadline) kill(-group, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    while (waitpid(-group, nullptr, WNOHANG) > 0) {
    }
}

} // namespace

std::string find_program(const std::string &name) {
    const char *env = std::getenv("PATH");
    // The system directories are added because a user's PATH often lacks the sbin ones, where smbd
    // is commonly installed.
    std::string path = std::string(env ? env : "") + ":/usr/sbin:/sbin:/usr/bin:/bin";
    for (std::size_t start = 0; start < path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string candidate = path.substr(start, end - start) + "/" + name;
        // Empty pieces are skipped: in "/a::/b" the middle one has end equal to start and is not
        // tried as "/name".
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// Returns the child's pid, which the caller must wait for, or -1. argv must not be empty and
// argv[0] must be a path, since posix_spawn does not search PATH. A negative err_fd sends errors
// to out_fd too.
pid_t spawn(const std::vector<std::string> &argv, int out_fd, bool new_group,
            const std::string &in_path, int err_fd) {
    // The pointers borrow the strings in argv, which outlive the posix_spawn call.
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_fd < 0 ? out_fd : err_fd, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (new_group) {
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        // Group 0 means the child's own pid becomes the group's id, so kill(-pid) reaches it and
        // the children that stay in its group.
        posix_spawnattr_setpgroup(&attr, 0);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

RunResult run(const std::vector<std::string> &argv, const std::string &in_path) {
    RunResult r;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return r;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return r;
    }
    pid_t pid = spawn(argv, out[1], false, in_path, err[1]);
    // While this process held a write end, read would not report end of file after the child's
    // exit and the loop below would hang.
    close(out[1]);
    close(err[1]);
    // Both pipes at once, so that a child filling one while the other is read does not stall.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string *into[2] = {&r.output, &r.errors};
    char buf[4096];
    for (int open_pipes = 2; open_pipes > 0;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int k = 0; k < 2; ++k) {
            // A closed pipe stays in the array as -1, which poll passes over. A hang-up without
            // data also sets revents; read then returns 0 and the pipe is closed below.
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            ssize_t n = read(fds[k].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                into[k]->append(buf, static_cast<std::size_t>(n));
                continue;
            }
            close(fds[k].fd);
            fds[k].fd = -1;
            --open_pipes;
        }
    }
    for (const pollfd &p : fds)
        if (p.fd >= 0) close(p.fd);
    int status = 0;
    // A child that was not started or was ended by a signal leaves r.status at its initial value.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}

PrivateSmbd::PrivateSmbd(const std::string &root_dir)
    : root(root_dir), share(root_dir + "/share"), conf(root_dir + "/smb.conf"),
      smbd_path(find_program("smbd")), smbclient(find_program("smbclient")) {}

std::string PrivateSmbd::missing() const {
    return smbd_path.empty()   ? "smbd is not installed"
           : smbclient.empty() ? "smbclient is not installed"
                               : "";
}

bool PrivateSmbd::start(const SmbdOptions &options) {
    // Children orphaned when smbd ends are handed to this process instead of init, so reap_group
    // can wait for them. The setting stays on for the rest of the process.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    for (const char *d : {"private", "lock", "state", "cache", "pid", "ncalrpc", "log"})
        ::mkdir((root + "/" + d).c_str(), 0700);
    ::mkdir(share.c_str(), 0755);
    // Another process may take the free port before smbd binds it: then try another.
    for (int attempt = 0; attempt < 3 && pid < 0; ++attempt)
        start_once(options);
    return pid > 0;
}

void PrivateSmbd::start_once(const SmbdOptions &options) {
    port = free_port();
    // An smbd without root rights cannot switch users, so guests have to be the user who runs it.
    const passwd *pw = getpwuid(geteuid());
    const std::string &d = root;
    // The temporary stream closes at the end of the statement, so the file is complete before smbd
    // reads it. options.global must come before the "[share]" line and options.share after it to
    // land in their sections.
    std::ofstream(conf) << "[global]\n"
                        << "  private dir = " << d << "/private\n"
                        << "  lock directory = " << d << "/lock\n"
                        << "  state directory = " << d << "/state\n"
                        << "  cache directory = " << d << "/cache\n"
                        << "  pid directory = " << d << "/pid\n"
                        << "  ncalrpc dir = " << d << "/ncalrpc\n"
                        << "  log file = " << d << "/log/log.%m\n"
                        << "  interfaces = lo\n  bind interfaces only = yes\n"
                        << "  smb ports = " << port << "\n"
                        << "  disable netbios = yes\n  server role = standalone server\n"
                        << "  server min protocol = NT1\n  client min protocol = NT1\n"
                        << "  map to guest = Bad User\n"
                        << "  guest account = " << (pw ? pw->pw_name : "nobody") << "\n"
                        << "  load printers = no\n  printcap name = /dev/null\n"
                        << "  disable spoolss = yes\n"
                        << options.global << "[share]\n  path = " << share << "\n"
                        << "  guest ok = yes\n  read only = no\n"
                        << options.share;
    const std::string out_path = root + "/smbd.out";
    // Truncating on each attempt keeps the previous smbd's "waiting for connections" from passing
    // for this one's.
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // smbd must stay in the foreground and in the group spawn made, or started would not name the
    // process and group to stop. Its log goes to stdout and so to the file log() reads.
    pid_t started = spawn({smbd_path, "--foreground", "--no-process-group", "--debug-stdout",
                           "--debuglevel=" + std::to_string(options.debug_level), "-s", conf},
                          out, true);
    close(out);
    if (started < 0) return;
    for (auto deadline = Clock::now() + std::chrono::seconds(20); Clock::now() < deadline;) {
        int status;
        // smbd ended by itself, as when its port was taken. pid stays negative, so start goes on
        // to another port.
        if (waitpid(started, &status, WNOHANG) == started) {
            reap_group(started);
            return;
        }
        // The log is looked at first, so with ready_when_logged no trial connection reaches smbd
        // before it has reported ready.
        if ((!options.ready_when_logged ||
             log().find("waiting for connections") != std::string::npos) &&
            accepts(port)) {
            pid = started;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Not ready within 20 s: stop works on pid, so it is set first; stop then resets it to -1 and
    // start may try again.
    pid = started;
    stop();
}

// Returns true if nothing was running or no process of the group is left. The leader gets 10 s to
// end on SIGTERM before SIGKILL, and reap_group then sees to the rest.
bool PrivateSmbd::stop() {
    if (pid <= 0) return true;
    kill(pid, SIGTERM);
    int status;
    for (auto deadline = Clock::now() + std::chrono::seconds(10);
         waitpid(pid, &status, WNOHANG) == 0;) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reap_group(pid);
    bool gone = kill(-pid, 0) == -1;
    // Reset last, because the group's id is still needed after its leader has been waited for.
    pid = -1;
    return gone;
}

RunResult PrivateSmbd::client(const std::vector<std::string> &args,
                              const std::string &in_path) const {
    // -s keeps the system's own configuration out and -N asks for no password. The caller's
    // arguments follow, so {"-c", "ls"} lists the share.
    std::vector<std::string> argv = {
        smbclient, "//127.0.0.1/share", "-s", conf, "-p", std::to_string(port), "-N", "-m", "NT1"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, in_path);
}

std::string PrivateSmbd::log() const {
    std::ifstream f(root + "/smbd.out", std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace tvx::test
