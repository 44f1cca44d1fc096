#include "app/program_reset.h"

#include "app/app_state.h"
#include "app/menu_state.h"
#include "dialogs/reset.h"
#include "editor/reset.h"
#include "platform/critical.h"
#include "platform/dosfs.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/sound.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "print/notes_report.h"
#include "screen/reset.h"
#include "store/reset.h"

namespace tvx {
namespace {

void reset_app() {
    App = AppState{};
    Menu = MenuState{};
}

// The host's side: the files and handles, the printer job, the critical errors met, the keys
// queued, the beeps, the terminal and the cell grid.
void reset_platform() {
    dos_reset();
    printer_reset();
    critical_reset();
    keyboard_reset();
    sound_reset();
    terminal_reset();
    video_reset();
}

} // namespace

// From the top room down: a room's reset may still release what a room below it holds.
void reset_program() {
    reset_app();
    print_reset();
    reset_editor();
    reset_store();
    reset_dialogs();
    reset_screen();
    reset_platform();
}

} // namespace tvx
