// TAMROVEX Plus: a one-line note for every file of a directory.
#include <cstdio>

#include "app/program.h"
#include "dialogs/messages.h"
#include "platform/critical.h"
#include "platform/terminal.h"
#include "store/notes_recovery.h"

int main(int argc, char **argv) {
    (void)argv;
    if (argc > 1) {
        std::fputs("usage: tamrovex   (run it in the directory whose files you want to note)\n",
                   stderr);
        return 2;
    }
    if (tvx::terminal_open_tty() != 0) return 1;
    int status = tvx::run_program();
    // What could not be shown on the screen goes to standard error, after the terminal is back.
    if (const char *text = tvx::pending_startup_messages(); text && *text) std::fputs(text, stderr);
    if (const char *text = tvx::critical_pending_report(); text && *text) std::fputs(text, stderr);
    if (const char *text = tvx::unsaved_notes_report(); *text) std::fputs(text, stderr);
    return status;
}
