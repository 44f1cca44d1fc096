#pragma once
// An `lp` stand-in put first on PATH: a shell script in a directory of its own that numbers
// each job, records its arguments (one a line) and then runs the behaviour it was given, which
// by default records its standard input. The PATH and the directory are put back on
// destruction.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ios>
#include <sstream>
#include <string>

namespace tvx::test {

struct FakeLp {
    // The behaviour is shell text; $d is the directory and $n the job's number.
    static constexpr const char *Records = "cat > \"$d/job.$n.data\"";

    explicit FakeLp(const std::string &behaviour = Records) {
        const char *base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tamrovex-lp-XXXXXX";
        std::string buf = tmpl;
        if (!mkdtemp(buf.data())) std::abort();
        dir = buf;
        std::ofstream script(dir + "/lp");
        script << "#!/bin/sh\n"
               << "d='" << dir << "'\n"
               << "n=$(($(cat \"$d/count\" 2>/dev/null || echo 0) + 1))\n"
               << "echo \"$n\" > \"$d/count\"\n"
               << "printf '%s\\n' \"$@\" > \"$d/job.$n.args\"\n"
               << behaviour << "\n";
        script.close();
        chmod((dir + "/lp").c_str(), 0755);
        const char *path = std::getenv("PATH");
        had_path = path != nullptr;
        old_path = path ? path : "";
        setenv("PATH", (dir + ":" + old_path).c_str(), 1);
    }
    ~FakeLp() {
        if (had_path)
            setenv("PATH", old_path.c_str(), 1);
        else
            unsetenv("PATH");
        if (DIR *d = opendir(dir.c_str())) {
            while (dirent *e = readdir(d))
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                    unlink((dir + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(dir.c_str());
    }
    FakeLp(const FakeLp &) = delete;
    FakeLp &operator=(const FakeLp &) = delete;

    // How many times lp was started.
    int jobs() const {
        std::string count = read("count");
        return count.empty() ? 0 : std::atoi(count.c_str());
    }
    std::string args(int job) const { return read("job." + std::to_string(job) + ".args"); }
    std::string data(int job) const { return read("job." + std::to_string(job) + ".data"); }

    std::string read(const std::string &name) const {
        std::ifstream f(dir + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }

    std::string dir;
    std::string old_path;
    bool had_path = false;
};

} // namespace tvx::test
