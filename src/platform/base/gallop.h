#pragma once
// Binary search that starts from a hint: for searches that mostly come in order, each costs a
// comparison or two instead of a full halving.
#include <algorithm>
#include <cstddef>

namespace tvx {

// The first place i < n where below(i) is false (n when there is none), for a below that is
// true up to some place and false from there on: galloping from hint, then halving.
template <class Below>
std::size_t gallop_lower_bound(std::size_t n, std::size_t hint, Below below) {
    std::size_t low, high, step = 1;
    if (hint < n && below(hint)) {
        low = hint + 1;
        while (low + step - 1 < n && below(low + step - 1)) {
            low += step;
            step *= 2;
        }
        high = std::min(low + step - 1, n);
    } else {
        high = std::min(hint, n);
        while (high >= step && !below(high - step)) {
            high -= step;
            step *= 2;
        }
        low = high >= step ? high - step + 1 : 0;
    }
    while (low < high) {
        std::size_t mid = low + (high - low) / 2;
        if (below(mid))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

} // namespace tvx
