/*
 * Reads the monotonic clock and sleeps, unless the host seam supplies a virtual clock, which is
 * then read and moved on instead.
 */
#include "platform/base/clock.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/base/host_seam.h"

namespace tvx {

std::uint64_t clock_now_ms() {
    const std::uint64_t *virtual_now = seam::virtual_clock();
    return virtual_now ? *virtual_now : clock_monotonic_ms();
}

std::uint64_t clock_monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

bool clock_skip_virtual(int ms) {
    std::uint64_t *virtual_now = seam::virtual_clock();
    if (!virtual_now) return false;
    if (ms > 0) *virtual_now += static_cast<std::uint64_t>(ms);
    return true;
}

void clock_sleep_ms(int ms, bool (*cut_short)()) {
    if (ms <= 0 || clock_skip_virtual(ms)) return;
    // 1500 ms become 1 s and 500000000 ns.
    timespec req{ms / 1000, (ms % 1000) * 1000000L};
    timespec rem{};
    // After a signal, rem holds the time not yet slept, so the next round waits only for the rest.
    while (nanosleep(&req, &rem) != 0 && errno == EINTR && !(cut_short && cut_short()))
        req = rem;
}

} // namespace tvx
