/*
 * Upper-cases code points through a table of runs, and whole names by way of that lookup. The
 * lookup is a binary search, so the runs must be sorted by first and must not overlap.
 */
#include "platform/fs/samba_case.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/base/ascii.h"
#include "platform/base/utf8.h"

namespace tvx {
namespace {

// Only every stride-th code point from first to last is changed, by adding delta. A run 0x101 to
// 0x105 with delta -1 and stride 2 would turn 0x103 into 0x102 and leave 0x104.
struct CaseRun {
    std::uint32_t first, last;
    std::int32_t delta;
    std::uint32_t stride;
};

// Remeasure with tests/platform/measure_samba_case.py when Samba changes its table.
const CaseRun UpperRuns[] = {
#include "platform/fs/samba_case_table.inc"
};

} // namespace

std::uint32_t samba_upper(std::uint32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
    const CaseRun *r =
        std::upper_bound(std::begin(UpperRuns), std::end(UpperRuns), c,
                         [](std::uint32_t v, const CaseRun &run) { return v < run.first; });
    if (r == std::begin(UpperRuns)) return c;
    --r;
    if (c > r->last || (c - r->first) % r->stride) return c;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(c) + r->delta);
}

std::string samba_upper(const std::string &s) {
    std::size_t i = 0;
    std::string out;
    while (i < s.size() && !(static_cast<unsigned char>(s[i]) & 0x80))
        out += ascii_upper(s[i++]);
    std::string rest;
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    for (std::size_t k = i; k < s.size();) {
        char32_t c = 0;
        int len = utf8_decode(p + k, s.size() - k, c);
        // The converted part in rest is dropped, so everything from the first non-ASCII byte on
        // stays as given.
        if (len <= 0) return out + s.substr(i); // malformed or cut short
        utf8_encode(samba_upper(static_cast<std::uint32_t>(c)), rest);
        k += static_cast<std::size_t>(len);
    }
    return out + rest;
}

} // namespace tvx
