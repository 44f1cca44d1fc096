#pragma once
// The shell's own record: where the program was started, and the end of the main loop.
#include <cstdint>
#include <string>

namespace tvx {

struct AppState {
    std::string StartDirectory;
    std::int16_t QuitFlag = 0;
};

extern AppState App;

} // namespace tvx
