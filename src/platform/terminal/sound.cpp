/*
 * Rings the same bell whatever the frequency asked.
 */
#include "platform/terminal/sound.h"

#include "platform/base/host_seam.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"

namespace tvx {

void sound_beep(int frequency) {
    seam::beeped(frequency);
    terminal_bell();
    // terminal_bell only sets a flag; this flush sends it.
    terminal_flush();
    keyboard_sleep_ms(100);
}

} // namespace tvx
