// The program's DOS names and attributes against a real smbd sharing the same directory: a DOS or
// Windows client of the share must see the names and attribute bits the program shows.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/dosfs.h"
#include "support/real_component.h"
#include "support/test_support.h"

extern char **environ;

namespace tvx {
namespace {

using test::TempDir;
using Clock = std::chrono::steady_clock;

// clang-format off
// Names Samba is asked about by their host name.
const char *const NamedFiles[] = {
    // Long names, spaces, several dots.
    "verylongname", "Long File Name.txt", "abcdefghi", "123456789.txt", "abc.defg", "index.html",
    "readme.txt~", "a b.c", "with space", " lead", "trail ", "a .txt", "ab.c d", "archive.tar.gz",
    "a.b.c", "x..y", "file.", "COM1.TXT.GZ", "lpt4.a.b",
    // Leading dots.
    ".bashrc", ".a", ".ab", ".abc", ".txt", ".abcd", ".a.b", "..abc",
    // Reserved device names, and names that only look like them.
    "con", "con.txt", "CON.DOC", "prn", "aux.c", "nul.x", "com1", "COM4.DOC", "lpt1", "lpt3.txt",
    "lpt4", "LPT4.DOC", "lpt4.txt", "com5", "COM9.TXT", "lpt5", "lpt9.x", "com10", "con1", "lpt0",
    "clock$", "CONIN$", "nul1",
    // Characters outside the 8.3 set.
    "a+b", "comma,x", "a[1]", "x=y", "pct+.a",
    // Non-ASCII names.
    "Ünïcödé.doc", "été", "naïve.txt", "日本語.txt", "ß", "é.txt",
    // 8.3 names in lower or mixed case.
    "readme.txt", "readme", "a", "x-y_z.'()", "{}~!.@#$", "ReadMe.DOC", "12345678.123", "a~b.txt",
    "abcdef~1.txt", "ABCDE~12",
};
// Names smbclient cannot pass (its own syntax, characters Windows forbids, control bytes, bytes
// that are not UTF-8): Samba is asked for the program's DOS name and must find the same file.
const char *const UnnamableFiles[] = {
    "semi;c", "q\"uote", "ast*risk", "que?ry", "colon:x", "back\\slash", "less<more", "pipe|x",
    "tab\tin", "bad\xff\xfe.txt",
};
// Two names with one hash2 name: Samba shows both under it, the program moves the second.
const char *const ClashingFiles[] = {"clash 1051314", "clash 723799"};
// clang-format on

std::string find_program(const std::string &name) {
    const char *env = std::getenv("PATH");
    std::string path = std::string(env ? env : "") + ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string candidate = path.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// Starts argv without a shell, standard input from /dev/null, both outputs to out_fd; in a
// process group of its own when new_group. The process id, or -1.
pid_t spawn(const std::vector<std::string> &argv, int out_fd, bool new_group) {
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (new_group) {
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

struct RunResult {
    int status = -1;
    std::string output; // standard output and error
};

RunResult run(const std::vector<std::string> &argv) {
    RunResult r;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return r;
    pid_t pid = spawn(argv, fds[1], false);
    close(fds[1]);
    char buf[4096];
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        r.output.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}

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

std::string upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// R, H, S and A in a fixed order, as letters are compared without regard to Samba's order.
std::string letters_of(unsigned bits) {
    std::string s;
    if (bits & DosReadOnly) s += 'R';
    if (bits & DosHidden) s += 'H';
    if (bits & DosSystem) s += 'S';
    if (bits & DosArchive) s += 'A';
    return s;
}

// What smbclient's allinfo says of a file.
struct AllInfo {
    bool found = false;
    std::string altname;
    std::string letters; // of the attributes line, sorted as letters_of gives them
    unsigned attributes = 0;
    long long size = -1;
    std::string raw;
};

AllInfo parse_allinfo(const std::string &out) {
    AllInfo info;
    info.raw = out;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        start = end + 1;
        if (line.rfind("altname: ", 0) == 0) {
            info.found = true;
            info.altname = line.substr(9);
        } else if (line.rfind("attributes:", 0) == 0) {
            std::size_t open = line.rfind(" (");
            if (open == std::string::npos) continue;
            std::string letters = line.substr(11, open - 11);
            info.attributes =
                static_cast<unsigned>(std::strtoul(line.c_str() + open + 2, nullptr, 16));
            for (char c : std::string("RHSA"))
                if (letters.find(c) != std::string::npos) info.letters += c;
        } else if (line.rfind("stream: [::$DATA], ", 0) == 0) {
            info.size = std::atoll(line.c_str() + 19);
        }
    }
    return info;
}

// A private smbd sharing dir/share as [share] to guests on the loopback interface only; every
// folder of its own is inside the test's temporary directory.
struct SambaShare : ::testing::Test {
    TempDir dir;
    std::string share, conf, smbclient;
    int port = 0;
    pid_t smbd = -1;

    void SetUp() override {
        dos_reset();
        std::string smbd_path = find_program("smbd");
        smbclient = find_program("smbclient");
        REQUIRE_REAL("samba", smbd_path.empty()    ? "smbd is not installed"
                              : smbclient.empty() ? "smbclient is not installed"
                                                  : "");
        // smbd's helpers outlive it by a moment; as their subreaper the test reaps them.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        for (const char *d : {"private", "lock", "state", "cache", "pid", "ncalrpc", "log"})
            ::mkdir(dir.sub(d).c_str(), 0700);
        share = dir.sub("share");
        ::mkdir(share.c_str(), 0755);
        conf = dir.sub("smb.conf");
        // Another process may take the free port before smbd binds it: then try another.
        for (int attempt = 0; attempt < 3 && smbd < 0; ++attempt)
            start(smbd_path);
        ASSERT_GT(smbd, 0) << "smbd did not start:\n" << dir.read("smbd.out");
    }

    void TearDown() override {
        stop();
        dos_reset();
    }

    void write_config() {
        const passwd *pw = getpwuid(geteuid());
        std::string d = dir.path;
        std::ofstream f(conf);
        f << "[global]\n"
          << "  private dir = " << d << "/private\n"
          << "  lock directory = " << d << "/lock\n"
          << "  state directory = " << d << "/state\n"
          << "  cache directory = " << d << "/cache\n"
          << "  pid directory = " << d << "/pid\n"
          << "  ncalrpc dir = " << d << "/ncalrpc\n"
          << "  log file = " << d << "/log/log.%m\n"
          << "  interfaces = lo\n"
          << "  bind interfaces only = yes\n"
          << "  smb ports = " << port << "\n"
          << "  disable netbios = yes\n"
          << "  server role = standalone server\n"
          << "  server min protocol = NT1\n"
          << "  client min protocol = NT1\n"
          << "  map to guest = Bad User\n"
          << "  guest account = " << (pw ? pw->pw_name : "nobody") << "\n"
          << "  load printers = no\n"
          << "  printcap name = /dev/null\n"
          << "  disable spoolss = yes\n"
          << "  unix charset = UTF-8\n"
          << "[share]\n"
          << "  path = " << share << "\n"
          << "  guest ok = yes\n"
          << "  read only = no\n"
          << "  mangled names = yes\n"
          << "  mangling method = hash2\n"
          << "  store dos attributes = yes\n"
          << "  ea support = yes\n";
    }

    void start(const std::string &smbd_path) {
        port = free_port();
        write_config();
        int out = open(dir.sub("smbd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        pid_t pid = spawn({smbd_path, "--foreground", "--no-process-group", "--debug-stdout",
                           "--debuglevel=2", "-s", conf},
                          out, true);
        close(out);
        if (pid < 0) return;
        // Ready when it says so (after binding its port) and the port takes a connection.
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                reap_group(pid);
                return;
            }
            if (dir.read("smbd.out").find("waiting for connections") != std::string::npos &&
                accepts(port)) {
                smbd = pid;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        smbd = pid;
        stop();
    }

    // Waits for the rest of smbd's process group to end; kills what is left after 10 s.
    static void reap_group(pid_t group) {
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (kill(-group, 0) == 0) {
            while (waitpid(-group, nullptr, WNOHANG) > 0) {
            }
            if (Clock::now() > deadline) kill(-group, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        while (waitpid(-group, nullptr, WNOHANG) > 0) {
        }
    }

    void stop() {
        if (smbd <= 0) return;
        kill(smbd, SIGTERM);
        auto deadline = Clock::now() + std::chrono::seconds(10);
        int status;
        while (waitpid(smbd, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(smbd, SIGKILL);
                waitpid(smbd, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        reap_group(smbd);
        EXPECT_EQ(kill(-smbd, 0), -1) << "a process of smbd's is left";
        smbd = -1;
    }

    RunResult client(const std::string &command) {
        return run({smbclient, "//127.0.0.1/share", "-s", conf, "-p", std::to_string(port), "-N",
                    "-m", "NT1", "-t", "10", "-c", command});
    }
    AllInfo allinfo(const std::string &name) {
        return parse_allinfo(client("allinfo \"" + name + "\"").output);
    }

    void write_file(const std::string &name, std::size_t size) {
        std::ofstream f(share + "/" + name, std::ios::binary);
        f << std::string(size, 'x');
    }

    // The program's view of the share: its entries by host name.
    std::map<std::string, DosEntry> program_listing() {
        EXPECT_EQ(dos_change_directory(share), 0);
        std::vector<DosEntry> entries;
        EXPECT_EQ(dos_find_files(entries), 0);
        std::map<std::string, DosEntry> out;
        for (const DosEntry &e : entries)
            out[e.host_name] = e;
        return out;
    }
};

TEST_F(SambaShare, DosNamesAreSambasShortNames) {
    std::vector<std::string> names;
    names.insert(names.end(), std::begin(NamedFiles), std::end(NamedFiles));
    names.insert(names.end(), std::begin(UnnamableFiles), std::end(UnnamableFiles));
    names.insert(names.end(), std::begin(ClashingFiles), std::end(ClashingFiles));
    // Each file a size of its own, so that a name found shows which file it found.
    for (std::size_t i = 0; i < names.size(); ++i)
        write_file(names[i], i);
    std::map<std::string, DosEntry> program = program_listing();
    ASSERT_EQ(program.size(), names.size());

    for (const char *name : NamedFiles) {
        const DosEntry &e = program[name];
        AllInfo info = allinfo(name);
        ASSERT_TRUE(info.found) << name << ": " << info.raw;
        EXPECT_EQ(upper(info.altname), e.name) << name;
        // Names with a leading dot are hidden to both.
        EXPECT_EQ(info.attributes & 0x27, e.attributes) << name;
    }
    for (const char *name : UnnamableFiles) {
        const DosEntry &e = program[name];
        AllInfo info = allinfo(e.name);
        ASSERT_TRUE(info.found) << e.name << ": " << info.raw;
        EXPECT_EQ(upper(info.altname), e.name);
        EXPECT_EQ(info.size, static_cast<long long>(e.size)) << e.name << " is another file";
    }
    AllInfo first = allinfo(ClashingFiles[0]), second = allinfo(ClashingFiles[1]);
    ASSERT_TRUE(first.found && second.found) << first.raw << second.raw;
    EXPECT_EQ(first.altname, second.altname); // the clash is real
    EXPECT_EQ(program[ClashingFiles[0]].name, upper(first.altname));
    EXPECT_NE(program[ClashingFiles[1]].name, upper(first.altname));
}

TEST_F(SambaShare, AttributesCrossBetweenSambaAndTheProgram) {
    // clang-format off
    const unsigned cases[] = {DosReadOnly, DosHidden, DosSystem, DosArchive, DosHidden | DosArchive,
                              DosReadOnly | DosHidden | DosSystem | DosArchive};
    // clang-format on
    std::size_t n = std::size(cases);
    for (std::size_t i = 0; i < n; ++i) {
        write_file("SAMBA" + std::to_string(i) + ".TXT", 1);
        write_file("PROG" + std::to_string(i) + ".TXT", 1);
        write_file("PROG" + std::to_string(n + i) + ".TXT", 1);
    }
    // Samba sets them: the program reads them.
    for (std::size_t i = 0; i < n; ++i) {
        std::string mode = "+" + letters_of(cases[i]);
        std::transform(mode.begin(), mode.end(), mode.begin(),
                       [](char c) { return static_cast<char>(std::tolower(c)); });
        RunResult r = client("setmode \"SAMBA" + std::to_string(i) + ".TXT\" " + mode);
        ASSERT_EQ(r.status, 0) << r.output;
    }
    std::map<std::string, DosEntry> program = program_listing();
    for (std::size_t i = 0; i < n; ++i) {
        std::string name = "SAMBA" + std::to_string(i) + ".TXT";
        std::uint8_t a = 0xFF;
        ASSERT_EQ(dos_get_attributes(name, a), 0) << name;
        EXPECT_EQ(a, cases[i]) << name;
        EXPECT_EQ(program[name].attributes, cases[i]) << name;
    }
    // The program sets them (and clears them again on a second file): Samba shows them.
    for (std::size_t i = 0; i < n; ++i) {
        std::string set = "PROG" + std::to_string(i) + ".TXT";
        std::string cleared = "PROG" + std::to_string(n + i) + ".TXT";
        ASSERT_EQ(dos_set_attributes(set, static_cast<std::uint8_t>(cases[i])), 0);
        ASSERT_EQ(dos_set_attributes(cleared, static_cast<std::uint8_t>(cases[i])), 0);
        ASSERT_EQ(dos_set_attributes(cleared, 0), 0);
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::string set = "PROG" + std::to_string(i) + ".TXT";
        std::string cleared = "PROG" + std::to_string(n + i) + ".TXT";
        AllInfo info = allinfo(set);
        EXPECT_EQ(info.letters, letters_of(cases[i])) << set << ": " << info.raw;
        EXPECT_EQ(info.attributes & 0x27, cases[i]) << set;
        info = allinfo(cleared);
        EXPECT_EQ(info.letters, "") << cleared << ": " << info.raw;
    }
}

} // namespace
} // namespace tvx
