// Whole sessions of the program through the headless terminal: a directory of any files, with
// any notes database and options file, a window of any size, and any keys.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "fuzz/fuzz_input.h"
#include "support/test_support.h"

using namespace tvx;

namespace {

// Key presses as terminals send them.
const char *const NamedKeys[] = {
    // Esc, Enter, Backspace, Tab, Ctrl-J, Ctrl-R, Ctrl-H
    "\x1b", "\r", "\x7f", "\t", "\n", "\x12", "\x08",
    // Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del, Ctrl-Home, Ctrl-End
    "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[H", "\x1b[F", "\x1b[5~", "\x1b[6~", "\x1b[2~",
    "\x1b[3~", "\x1b[1;5H", "\x1b[1;5F",
    // F2, F3, F4, Alt-C, Shift-Tab, F1
    "\x1bOQ", "\x1bOR", "\x1bOS", "\033c", "\x1b[Z", "\x1bOP",
    // e acute, the euro sign (not in the code page), a terminal's colour reply
    "\xc3\xa9", "\xe2\x82\xac", "\x1b]11;?\x07"};
constexpr int NamedKeyCount = sizeof NamedKeys / sizeof NamedKeys[0];

// A key press for a byte: a named key, or a printable character. Never '.', '/' or '\': a typed
// path or file name cannot lead out of the session's directory.
std::string key_for(std::uint8_t b) {
    if (b < NamedKeyCount) return NamedKeys[b];
    char c = static_cast<char>(32 + (b - NamedKeyCount) % 95);
    return std::string(1, c == '.' || c == '/' || c == '\\' ? '_' : c);
}

std::string host_name(std::string s) {
    std::string name;
    for (char c : s)
        if (c != '/' && c != '\0') name += c;
    return name == "." || name == ".." ? "" : name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static bool once = [] {
        setenv("PATH", "/nonexistent", 1); // no spooler: nothing is printed for real
        unsetenv("LPDEST");
        unsetenv("PRINTER");
        // Notes a save could not write go to a recovery file: never in the user's own folder.
        const char *tmp = std::getenv("TMPDIR");
        std::string state = std::string(tmp && *tmp ? tmp : "/tmp") + "/tamrovex-fuzz-state";
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        return true;
    }();
    (void)once;
    fuzz::Input in{data, size};
    test::TempDir dir;
    for (int files = in.byte() % 7; files > 0; --files) {
        std::string name = host_name(in.text(20));
        if (!name.empty()) dir.write(name, in.text(8));
    }
    std::uint8_t has = in.byte();
    if (has & 1) dir.write_settled("TAMRO###.DB", in.text(255));
    if (has & 2) dir.write("TAMRO###.CFG", in.text(255));
    std::uint8_t window = in.byte();
    std::vector<std::string> script;
    while (!in.empty())
        script.push_back(key_for(in.byte()));
    HeadlessTerminal &term = test::fresh_program(script);
    if (window < 16) { // now and then a window too small, or one that grows
        term.columns = 40 + window * 4;
        term.rows = 20 + window % 8;
    }
    run_program();
    return 0;
}
