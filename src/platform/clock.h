#pragma once
// Time goes through here so that tests can run the timed waits without sleeping.
#include <cstdint>

namespace tvx {

// Milliseconds on the host's monotonic clock, whatever the virtual clock does: for waits on
// other processes, which go on in real time.
std::uint64_t clock_monotonic_ms();
// Milliseconds on the monotonic clock (virtual when the virtual clock is in use).
std::uint64_t clock_now_ms();
// Waits ms milliseconds, keys typed meanwhile taken in with their time of arrival
// (keyboard_wait_ms); a terminating signal ends the wait at once. With the virtual clock only
// the clock moves on.
void clock_sleep_ms(int ms);
// Switches the virtual clock on or off; switching it on starts it at 0.
void clock_use_virtual(bool on);

} // namespace tvx
