#pragma once
// The box with the program's name and version shown at start-up.
namespace tvx {
// The version the logo box shows, and --version.
inline constexpr char ProgramVersion[] = "3.01";

// Work the logo covers: begun once the box is drawn, before it shows; the box stays until the
// work has ended. ended answers whether it has, waiting up to wait_ms for it (-1: until it has).
struct LogoCover {
    void (*begin)() = nullptr;
    bool (*ended)(int wait_ms) = nullptr;
};

// The start-up box; stays 2.5 s, and then until the work it covers has ended. 0 shown and
// removed, 1 no buffer (nothing shown, and the work not begun).
int logo_box(LogoCover cover = {});
} // namespace tvx
