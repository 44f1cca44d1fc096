/*
 * Sounds a beep as the terminal's bell; the frequency is only recorded, not passed to the
 * terminal.
 */
#include "platform/sound.h"

#include <vector>

#include "platform/clock.h"
#include "platform/terminal.h"

namespace tvx {
namespace {
struct SoundState {
    std::vector<int> beeps;
};
SoundState Sound;
} // namespace

void sound_beep(int frequency) {
    Sound.beeps.push_back(frequency);
    terminal_bell();
    // Sent out before the sleep, so the bell isn't held back by it.
    terminal_flush();
    clock_sleep_ms(100);
}

const std::vector<int> &sound_beeps() {
    return Sound.beeps;
}

void sound_reset() {
    Sound = SoundState{};
}

} // namespace tvx
