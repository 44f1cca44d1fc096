#pragma once
// Pieces the dialog boxes share: their colours, their save buffers, the message row and the
// console key read.
#include <cstddef>
#include <cstdint>

#include "store/config_block.h"

namespace tvx {

// The ConfigBlock in force, or the default colours while there is none.
const ConfigBlock &box_colours();

// A zero-filled save buffer: from the heap, or when the heap refuses, from the box's own
// reserve (reserve_cells long) if that is free. cells is null when neither is available.
struct BoxBuffer {
    std::uint16_t *cells = nullptr;
    bool from_heap = false;
    bool *reserve_busy = nullptr;
};
BoxBuffer take_box_buffer(std::size_t cells, std::uint16_t *reserve, std::size_t reserve_cells,
                          bool &reserve_busy);
void release_box_buffer(BoxBuffer &buffer);

// Writes a message at column 20 of row 11 of the message box; a message longer than the 42
// columns up to the box's inside edge is wrapped onto row 12, whole.
void put_box_message(const char *message, int fg, int bg);

// One key press from the console: the character, or for an extended key the 0 and then its
// scan code, both taken. Returns the first character.
int read_box_key();

// Keeps a message for standard error at exit (the screen is not there yet).
void keep_startup_message(const char *message);

// Forgets the critical-error handler's installation (fresh program state).
void critical_error_reset();

} // namespace tvx
