/*
 * Serves the time and the waits from the host's monotonic clock or from a counter that moves on
 * only when a wait is asked for, so a virtual wait returns at once.
 */
#include "platform/clock.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace tvx {
namespace {
bool virtual_clock = false;
std::uint64_t virtual_now = 0;
} // namespace

std::uint64_t clock_now_ms() {
    return virtual_clock ? virtual_now : clock_monotonic_ms();
}

std::uint64_t clock_monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

void clock_sleep_ms(int ms) {
    if (ms <= 0) return;
    if (virtual_clock) {
        virtual_now += static_cast<std::uint64_t>(ms);
        return;
    }
    // On the terminal the wait takes in the keys as they come and ends with a termination.
    if (keyboard_wait_ms(ms)) return;
    // 1500 ms becomes 1 s and 500000000 ns, since tv_nsec must stay below a full second.
    timespec req{ms / 1000, (ms % 1000) * 1000000L};
    timespec rem{};
    // An interrupted sleep goes on with the remainder only.
    while (nanosleep(&req, &rem) != 0 && errno == EINTR && !terminal_termination_requested())
        req = rem;
}

void clock_use_virtual(bool on) {
    virtual_clock = on;
    virtual_now = 0;
}

} // namespace tvx
