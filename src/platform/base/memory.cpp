#include "platform/base/memory.h"

#include <malloc.h>

#include <cstdlib>

#include "platform/base/host_seam.h"

namespace tvx {
namespace {
// Large blocks (a table, a listing of many files) are mapped on their own, so that each goes
// back to the system when freed. Left to itself, glibc raises that bound to the size of the
// first such block freed and keeps the later ones in the heap after they are freed.
const bool LargeBlocksMapped = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;
} // namespace

void *mem_alloc(std::size_t size) {
    if (seam::refuse_allocation(size)) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void *mem_realloc(void *block, std::size_t size) {
    if (seam::refuse_allocation(size)) return nullptr;
    return std::realloc(block, size == 0 ? 1 : size);
}

void mem_free(void *block) {
    std::free(block);
}

} // namespace tvx
