#include "platform/memory.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>

namespace tvx {
namespace {
// The listing allocates on a thread of its own too.
std::atomic<int> fail_countdown = -1;
std::atomic<bool> fail_every = false;
std::atomic<std::size_t> fail_size = 0;

// Large blocks (a table, a listing of many files) are mapped on their own, so that each goes
// back to the system when freed. Left to itself, glibc raises that bound to the size of the
// first such block freed and keeps the later ones in the heap after they are freed.
const bool LargeBlocksMapped = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;

bool refused(std::size_t size) {
    if (fail_every) return true;
    if (fail_size != 0 && size == fail_size) {
        fail_size = 0;
        return true;
    }
    if (fail_countdown == 0) {
        fail_countdown = -1;
        return true;
    }
    if (fail_countdown > 0) --fail_countdown;
    return false;
}
} // namespace

void *mem_alloc(std::size_t size) {
    if (refused(size)) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void *mem_realloc(void *block, std::size_t size) {
    if (refused(size)) return nullptr;
    return std::realloc(block, size == 0 ? 1 : size);
}

void mem_free(void *block) {
    std::free(block);
}

void mem_fail_after(int after) {
    fail_countdown = after;
    if (after < 0) {
        fail_every = false;
        fail_size = 0;
    }
}

void mem_fail_size(std::size_t size) {
    fail_size = size;
}

void mem_fail_always(bool on) {
    fail_every = on;
}

} // namespace tvx
