#pragma once
// The shell's state: start-up, the menu-bar loop, shutdown.
#include "app/app_state.h"

namespace tvx {

// The whole program: start-up, main loop, shutdown. Returns the exit status.
int run_program();
void main_loop();
void shut_down();
void save_start_directory();
void read_current_path();
void restore_start_directory();

} // namespace tvx
