// The key decoder on what a terminal may send, in reads of any size, with the ESC timeout
// running out between some of them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/terminal/keyboard.h"
#include "support/decode_keys.h"

using namespace tvx;
using fuzz::check;

namespace {

using Words = std::vector<std::uint16_t>;

// No typed character may carry the scan code of Left or Right, which the editor acts on.
bool typed_as_itself(std::uint16_t word) {
    int scan = word >> 8;
    return (word & 0xFF) == 0 || (scan != 0x4B && scan != 0x4D);
}

Words decode_at_once(const std::string &bytes, bool linux_console) {
    return decode_keys(bytes, linux_console);
}

} // namespace

// Byte 0 picks the Linux console or not. Then reads: a length byte (its low 7 bits + 1 bytes
// follow; its high bit: the timeout runs out after them), then the bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::Input in{data, size};
    const bool linux_console = in.byte() & 1;
    KeyDecoder decoder;
    decoder.linux_console = linux_console;
    Words keys;        // decoded since the last timeout
    std::string bytes; // fed since the last timeout
    while (!in.empty()) {
        std::uint8_t head = in.byte();
        std::size_t n = std::min<std::size_t>((head & 0x7Fu) + 1u, in.size);
        decoder.feed(in.data, n, keys);
        bytes.append(reinterpret_cast<const char *>(in.data), n);
        in.data += n;
        in.size -= n;
        if (!(head & 0x80) && !in.empty()) continue;
        decoder.flush_timeout(keys);
        check(!decoder.pending());
        // Between two timeouts, how the bytes were split into reads makes no difference.
        check(keys == decode_at_once(bytes, linux_console));
        check(keys.size() <= bytes.size()); // every key takes a byte at least
        check(std::all_of(keys.begin(), keys.end(), typed_as_itself));
        keys.clear();
        bytes.clear();
    }
    return 0;
}
