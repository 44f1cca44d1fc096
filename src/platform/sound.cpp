#include "platform/sound.h"

#include "platform/host_seam.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace tvx {

void sound_beep(int frequency) {
    seam::beeped(frequency);
    terminal_bell();
    terminal_flush();
    keyboard_sleep_ms(100);
}

} // namespace tvx
