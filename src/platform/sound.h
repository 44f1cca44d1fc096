#pragma once
// The PC speaker: the terminal bell, rung once, then the 100 ms wait of the tone.
#include <vector>

namespace tvx {

void sound_beep(int frequency);
// Every beep of the run, by frequency (for tests).
const std::vector<int> &sound_beeps();
void sound_reset();

} // namespace tvx
