#include "platform/reset.h"

#include "platform/critical.h"
#include "platform/dosfs.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace tvx {

void platform_reset() {
    dos_reset();
    printer_reset();
    critical_reset();
    keyboard_reset();
    terminal_reset();
    video_reset();
}

} // namespace tvx
