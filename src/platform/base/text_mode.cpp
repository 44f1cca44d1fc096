/*
 * Translates between bare line feeds in memory and the CR LF pairs of DOS text files, moving the
 * stretches between special bytes as blocks. Encoding keeps no state, while TextDecoder carries a
 * carriage return across calls until the next byte settles it, so finish must follow the last
 * decode or a final 13 is lost.
 */
#include "platform/base/text_mode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace tvx {

std::size_t text_encode_into(const std::uint8_t *p, std::size_t n, std::uint8_t *out) {
    std::uint8_t *w = out;
    for (const std::uint8_t *end = p + n; p < end;) {
        const auto *lf = static_cast<const std::uint8_t *>(std::memchr(p, '\n', end - p));
        std::size_t run = static_cast<std::size_t>((lf ? lf : end) - p);
        std::memcpy(w, p, run);
        w += run;
        p += run;
        if (lf) {
            *w++ = '\r';
            *w++ = *p++;
        }
    }
    return static_cast<std::size_t>(w - out);
}

std::string text_encode(const std::string &data) {
    std::string out(
        data.size() + static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n')), '\0');
    text_encode_into(reinterpret_cast<const std::uint8_t *>(data.data()), data.size(),
                     reinterpret_cast<std::uint8_t *>(out.data()));
    return out;
}

std::size_t TextDecoder::decode(const std::uint8_t *&in, const std::uint8_t *end, std::uint8_t *out,
                                std::size_t room) {
    std::size_t got = 0;
    while (got < room && in < end) {
        // A held 13 vanishes before a 10; before any other byte it is written and that byte stays
        // for the next round, so 13 13 10 gives 13 10.
        if (held_cr_) {
            held_cr_ = false;
            if (*in == '\n') {
                out[got++] = '\n';
                ++in;
            } else {
                out[got++] = '\r';
            }
            continue;
        }
        std::size_t span = std::min(room - got, static_cast<std::size_t>(end - in));
        const auto *cr = static_cast<const std::uint8_t *>(std::memchr(in, '\r', span));
        std::size_t run = cr ? static_cast<std::size_t>(cr - in) : span;
        // Moved, not copied: the bytes may be decoded where they are (out at or before in).
        std::memmove(out + got, in, run);
        got += run;
        in += run;
        if (cr) {
            ++in;
            // The 13 counts as taken from in though nothing is written for it yet, so a piece of
            // just 13 returns 0 without being the end of the data.
            held_cr_ = true;
        }
    }
    return got;
}

std::size_t TextDecoder::finish(std::uint8_t *out) {
    if (!held_cr_) return 0;
    held_cr_ = false;
    *out = '\r';
    return 1;
}

std::string text_decode(const std::string &bytes) {
    std::string out = bytes;
    text_decode_in_place(out);
    return out;
}

void text_decode_in_place(std::string &bytes) {
    auto *p = reinterpret_cast<std::uint8_t *>(bytes.data());
    const std::uint8_t *in = p;
    TextDecoder decoder;
    std::size_t got = decoder.decode(in, p + bytes.size(), p, bytes.size());
    // A held 13 has room here: it was taken from the input without being written, so got is still
    // below the size.
    got += decoder.finish(p + got);
    bytes.resize(got);
}

} // namespace tvx
