#pragma once
// The one allocation function for the blocks the program can survive not getting
// (every "Allocation Error" and "Not Enough Memory" path goes through it). Tests refuse
// requests through the host seam (platform/base/host_seam.h).
#include <cstddef>

namespace tvx {

// Returns nullptr when the request is refused.
void *mem_alloc(std::size_t size);
// Grows or shrinks a block of mem_alloc (nullptr: a new one), keeping its bytes; nullptr when
// refused, and the block is then as it was.
void *mem_realloc(void *block, std::size_t size);
void mem_free(void *block);

} // namespace tvx
