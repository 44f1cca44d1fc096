#pragma once
// The one allocation function for the blocks the program can survive not getting
// (every "Allocation Error" and "Not Enough Memory" path goes through it).
#include <cstddef>

namespace tvx {

// Returns nullptr when the request is refused.
void *mem_alloc(std::size_t size);
// Grows or shrinks a block of mem_alloc (nullptr: a new one), keeping its bytes; nullptr when
// refused, and the block is then as it was.
void *mem_realloc(void *block, std::size_t size);
void mem_free(void *block);

// Test control: the next `after` requests succeed, the one after them fails,
// and every later one succeeds again. A negative value turns failing off.
void mem_fail_after(int after);
// The next request of exactly `size` bytes fails (the others succeed): a box's backup, say,
// whatever else is allocated before it. 0 turns it off; so does mem_fail_after(-1).
void mem_fail_size(std::size_t size);
// Every request fails while set (until mem_fail_after(-1)).
void mem_fail_always(bool on);

} // namespace tvx
