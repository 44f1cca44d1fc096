#pragma once
// The PC speaker: the terminal bell, rung once, then the 100 ms wait of the tone.
namespace tvx {

void sound_beep(int frequency);

} // namespace tvx
