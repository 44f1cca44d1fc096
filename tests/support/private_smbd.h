#pragma once
// A private smbd for the tests that meet a real Samba share: its own port on the loopback
// interface, every folder of its own inside the test's temporary directory, and smbclient run
// against it. Child processes are started without a shell.
#include <sys/types.h>

#include <string>
#include <vector>

namespace tvx::test {

// The executable of that name on PATH or in the system's sbin and bin folders ("" when none).
std::string find_program(const std::string &name);

// Starts argv without a shell, standard input from in_path, standard output to out_fd and
// standard error to err_fd (out_fd when -1); in a process group of its own when new_group. The
// process id, or -1.
pid_t spawn(const std::vector<std::string> &argv, int out_fd, bool new_group,
            const std::string &in_path = "/dev/null", int err_fd = -1);

struct RunResult {
    int status = -1;    // the exit status; -1 when it did not exit
    std::string output; // standard output
    std::string errors; // standard error, kept apart: its lines are not buffered as the output's
                        // are, and would land inside them
};
// Runs argv to its end.
RunResult run(const std::vector<std::string> &argv, const std::string &in_path = "/dev/null");

// What a test's smbd is set up with beyond the share to guests that every one has.
struct SmbdOptions {
    std::string global = {}; // lines added to [global], "  name = value\n" each
    std::string share = {};  // lines added to [share]
    int debug_level = 1;
    // Ready only once the log says "waiting for connections" (a debug level that logs it), as
    // well as when its port takes a connection.
    bool ready_when_logged = false;
};

// smbd sharing root/share as [share] to guests; its configuration is root/smb.conf, its output
// root/smbd.out.
struct PrivateSmbd {
    explicit PrivateSmbd(const std::string &root);
    ~PrivateSmbd() { stop(); }
    PrivateSmbd(const PrivateSmbd &) = delete;
    PrivateSmbd &operator=(const PrivateSmbd &) = delete;

    // Why smbd cannot run here ("" when it can): smbd and smbclient.
    std::string missing() const;
    // Makes the folders and the share and starts smbd; true once it is ready. The test becomes
    // the subreaper of its processes, as smbd's helpers outlive it by a moment.
    bool start(const SmbdOptions &options);
    // Ends smbd and the rest of its process group; false when a process of the group is left.
    bool stop();
    // smbclient on the share with these further arguments.
    RunResult client(const std::vector<std::string> &args,
                     const std::string &in_path = "/dev/null") const;
    // What smbd wrote.
    std::string log() const;

    std::string root, share, conf, smbd_path, smbclient;
    int port = 0;
    pid_t pid = -1;

  private:
    void start_once(const SmbdOptions &options);
};

} // namespace tvx::test
