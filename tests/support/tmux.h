#pragma once
// Runs the real binary inside a detached tmux of 80 x 25 and reads its screen.
#include <string>
#include <vector>

namespace tvx::test {

struct Tmux {
    // Starts `command` (run by sh) in a new detached session of its own server.
    explicit Tmux(const std::string &command, int columns = 80, int rows = 25);
    ~Tmux();
    Tmux(const Tmux &) = delete;
    Tmux &operator=(const Tmux &) = delete;

    // tmux send-keys with each argument as one key name ("Escape", "Left", "y", "C-Home").
    void send(const std::vector<std::string> &keys, int pause_ms = 150);
    // The pane's lines as UTF-8 text.
    std::vector<std::string> screen();
    std::string screen_text();
    // Waits until the pane shows text (up to timeout_ms); true when it did.
    bool wait_for(const std::string &text, int timeout_ms = 10000);
    bool wait_gone(const std::string &text, int timeout_ms = 10000);
    // A format of the pane (tmux display -p), such as #{alternate_on} or #{pane_tty}.
    std::string pane(const std::string &format);

    static bool available();
    std::string socket;
};

// The built binary (CTest passes its path in TAMROVEX_BINARY).
std::string tamrovex_binary();
// Quotes a string for sh.
std::string shell_quote(const std::string &s);

} // namespace tvx::test
