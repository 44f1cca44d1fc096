// TAMROVEX Plus: a one-line note for every file of a directory.
#include <cstdio>

#include "app/command_line.h"
#include "app/error_output.h"
#include "app/program.h"
#include "app/script_modes.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/tty_open.h"
#include "store/notes_recovery.h"

int main(int argc, char **argv) {
    tvx::CommandLine line;
    if (tvx::parse_command_line(argc, argv, line, stderr) != 0) return 2;
    if (line.mode != tvx::RunMode::Screen) {
        tvx::terminal_fail_writes_past_the_size_limit();
        return tvx::run_script_mode(line, stdout, stderr);
    }
    if (tvx::enter_directory(line.directory, stderr) != 0) return 1;
    if (tvx::terminal_open_tty() != 0) return 1;
    int status = tvx::run_program();
    // What could not be shown on the screen goes to standard error, after the terminal is back.
    tvx::report_pending_messages(stderr);
    if (const char *text = tvx::unsaved_notes_report(); *text) tvx::print_errors(stderr, text);
    return status;
}
