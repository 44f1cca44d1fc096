#pragma once
// Time goes through here so that tests can run the timed waits without sleeping (the virtual
// clock of the host seam, platform/base/host_seam.h). The clock reads no keys: the wait that takes
// in the keys typed meanwhile is the keyboard's (keyboard_sleep_ms).
#include <cstdint>

namespace tvx {

// Milliseconds on the host's monotonic clock, whatever the virtual clock does: for waits on
// other processes, which go on in real time.
std::uint64_t clock_monotonic_ms();
// Milliseconds on the monotonic clock (virtual when the virtual clock is in use).
std::uint64_t clock_now_ms();
// With the virtual clock, moves it on by ms and returns true (nothing is waited); else false.
bool clock_skip_virtual(int ms);
// Waits ms milliseconds: with the virtual clock only the clock moves on. A signal that arrives
// meanwhile ends the wait when cut_short (given) then returns true.
void clock_sleep_ms(int ms, bool (*cut_short)() = nullptr);

} // namespace tvx
