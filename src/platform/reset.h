#pragma once
// The platform back to a fresh process's state, every room of it: no listing, no open handles,
// no directory lock, no printer job, no critical error pending, no terminal backend, the keys
// and the screen grid as at start. The program-wide reset calls it; what the tests set through
// the host seam is theirs to put back (tests/support/host_faults.h).
namespace tvx {

void platform_reset();

} // namespace tvx
