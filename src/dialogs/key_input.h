#pragma once
// The key read of every loop and dialog, and the last key word it read. Only read_key writes
// them; the loops act on the code it returns (the editor on KeyAscii and KeyScan).
#include <cstdint>

namespace tvx {

struct KeyState {
    std::uint16_t LastKey = 0;
    std::uint16_t KeyAscii = 0;
    std::uint16_t KeyScan = 0;
};
extern KeyState Keys;

// Waits for a key: stores its word in LastKey (scan code high, ASCII low), the low byte in
// KeyAscii and the high byte in KeyScan. Returns KeyAscii, or KeyScan for an extended key.
int read_key();

} // namespace tvx
