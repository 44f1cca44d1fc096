#pragma once
// The shell's state: start-up, the menu-bar loop, shutdown.
#include <cstdint>
#include <string>

namespace tvx {

struct AppState {
    std::string StartDirectory;
    int StartDrive = 2; // C
    std::string CurrentPath;
    int ConfigHandle = -1;
    int NotesHandle = -1;
    std::int16_t QuitFlag = 0;
    std::int16_t ListChanged = 0;
    int SelectionLine = 99;
};

extern AppState App;

// The whole program: start-up, main loop, shutdown. Returns the exit status.
int run_program();
void main_loop();
void shut_down();
void close_files();
void save_start_directory();
void read_current_path();
void restore_start_directory();
// Puts every subsystem's state back to what a fresh process has.
void reset_program_state();

} // namespace tvx
