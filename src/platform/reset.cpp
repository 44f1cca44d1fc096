/*
 * Puts the platform's process-wide state back to its start by calling the reset of one module
 * after another; it holds no state and reports no result.
 */
#include "platform/reset.h"

#include "platform/base/code_page.h"
#include "platform/base/critical.h"
#include "platform/fs/dosfs.h"
#include "platform/printer/printer.h"
#include "platform/state/state_db.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"

namespace tvx {

void platform_reset() {
    dos_reset();
    printer_reset();
    critical_reset();
    state_db_reset();
    keyboard_reset();
    terminal_reset();
    video_reset();
    code_page_reset();
}

} // namespace tvx
