#include "app/program_reset.h"

#include "app/app_state.h"
#include "app/menu_state.h"
#include "dialogs/reset.h"
#include "editor/reset.h"
#include "platform/reset.h"
#include "print/notes_report.h"
#include "screen/reset.h"
#include "store/reset.h"

namespace tvx {
namespace {

void reset_app() {
    App = AppState{};
    Menu = MenuState{};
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
    platform_reset();
}

} // namespace tvx
