/*
 * Splits each key word into the shared Keys: 0x4B00 gives KeyAscii 0, so 0x4B is returned.
 */
#include "dialogs/key_input.h"

#include "platform/terminal/keyboard.h"
#include <cstdint>

namespace tvx {

KeyState Keys;

int read_key() {
    std::uint16_t word = keyboard_read_word();
    Keys.LastKey = word;
    Keys.KeyAscii = word & 0xFF;
    Keys.KeyScan = word >> 8;
    return Keys.KeyAscii != 0 ? Keys.KeyAscii : Keys.KeyScan;
}

} // namespace tvx
