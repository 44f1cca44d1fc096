/*
 * Converts a ConfigBlock to and from its 133-byte image, field by field at fixed offsets that the
 * writing and the reading function must keep identical, and defines the pointer to the run's
 * block.
 */
#include "store/config_block.h"

#include <cstring>

namespace tvx {

ConfigBlock *Config = nullptr;

namespace {

void put_word(std::uint8_t *out, int offset, std::int16_t value) {
    auto v = static_cast<std::uint16_t>(value);
    out[offset] = static_cast<std::uint8_t>(v & 0xFF);
    out[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The cast back to sixteen signed bits restores negative values: FF FF is put together as 65535
// and becomes -1.
std::int16_t get_word(const std::uint8_t *in, int offset) {
    return static_cast<std::int16_t>(in[offset] | in[offset + 1] << 8);
}

// The twelve colour words in file order: background, then foreground, of each pair.
template <class Block> auto colour_word(Block &b, int i) {
    // decltype follows the constness of b, so one table serves the const block being written and
    // the mutable one being read.
    decltype(&b.ConstantColor) pairs[] = {&b.ConstantColor,      &b.BorderColor,
                                          &b.TextColor,          &b.MessagesColor,
                                          &b.PrimaryWindowColor, &b.SecondaryWindowColor};
    // Index 3 gives pair 1 and its odd half, BorderColor.foreground, which the callers place at 69
    // + 2 * 3 = 75.
    auto *p = pairs[i / 2];
    return i % 2 ? &p->foreground : &p->background;
}

} // namespace

void config_to_bytes(const ConfigBlock &block, std::uint8_t out[ConfigBlockSize]) {
    std::memcpy(out, block.ConfigPath, ConfigPathSize);
    put_word(out, 65, block.SortOrder);
    put_word(out, 67, block.NoteSize);
    for (int i = 0; i < 12; ++i)
        put_word(out, 69 + 2 * i, *colour_word(block, i));
    for (int i = 0; i < PrinterCodeCount; ++i)
        put_word(out, 93 + 2 * i, block.PrinterCodes[i]);
    put_word(out, 129, block.Reserved129);
    put_word(out, 131, block.Reserved131);
}

void config_from_bytes(const std::uint8_t in[ConfigBlockSize], ConfigBlock &block) {
    std::memcpy(block.ConfigPath, in, ConfigPathSize);
    block.SortOrder = get_word(in, 65);
    block.NoteSize = get_word(in, 67);
    for (int i = 0; i < 12; ++i)
        *colour_word(block, i) = get_word(in, 69 + 2 * i);
    // The eighteen codes fill bytes 93 to 128, right up to Reserved129.
    for (int i = 0; i < PrinterCodeCount; ++i)
        block.PrinterCodes[i] = get_word(in, 93 + 2 * i);
    block.Reserved129 = get_word(in, 129);
    block.Reserved131 = get_word(in, 131);
}

} // namespace tvx
