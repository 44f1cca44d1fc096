#include "support/tmux.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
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

int counter = 0;

} // namespace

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
    std::string cmd = "tmux -u -L " + socket + " -f /dev/null new-session -d -x " +
                      std::to_string(columns) + " -y " + std::to_string(rows) +
                      " -e LANG=C.UTF-8 -e TERM=tmux-256color " + shell_quote(command);
    std::system(cmd.c_str());
    std::system(("tmux -L " + socket + " set-option -g status off >/dev/null 2>&1").c_str());
}

Tmux::~Tmux() {
    std::system(("tmux -L " + socket + " kill-server >/dev/null 2>&1").c_str());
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
