#pragma once
// The one box of the dialogs: a rectangle whose cells are saved when it opens and put back when
// it closes. The backup comes from the failable allocator, or, for the boxes that must show even
// when memory is short (messages, critical errors, the status box), from a reserve of their own.
// Closing restores and releases in one place, also when a dialog leaves early: the destructor
// closes a box that is still open.
#include <cstddef>
#include <cstdint>

#include "store/config_block.h"

namespace tvx {

// A fixed backup a box may fall back on; one box at a time uses it.
struct BoxReserve {
    std::uint16_t *cells;
    std::size_t size;
    bool busy = false;
};

class Box {
  public:
    Box() = default;
    ~Box() { close(); }
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;

    // Takes the backup and saves the cells under the rectangle. False when no backup could be
    // had (or there is no screen): nothing was saved or drawn.
    bool open(int left, int top, int right, int bottom, BoxReserve *reserve = nullptr);
    // Spaces over the whole rectangle in the pair's colours.
    void fill(const ColourPair &colours) const;
    // A frame on the rectangle's edge ('s' single, 'd' double, or a character code).
    void frame(int horizontal_style, int vertical_style, const ColourPair &colours) const;
    // Puts the saved cells back and releases the backup; nothing when the box is not open.
    void close();
    // Releases the backup without touching the screen (a fresh program state).
    void release();
    bool is_open() const { return cells_ != nullptr; }

    int left = 0, top = 0, right = 0, bottom = 0;

  private:
    std::uint16_t *cells_ = nullptr;
    bool from_heap_ = false;
    BoxReserve *reserve_ = nullptr;
};

// The ConfigBlock in force, or the default colours while there is none.
const ConfigBlock &box_colours();

// Writes a message at column 20 of row 11 of the message box; a message longer than the 42
// columns up to the box's inside edge is wrapped onto row 12, whole.
void put_box_message(const char *message, const ColourPair &colours);

// Shows the box just drawn and drops the keys typed before it (during a long wait they would
// close it unseen): only a key pressed while it shows answers it.
void take_keys_from_now();

// One key press from the console: the character, or for an extended key the 0 and then its
// scan code, both taken. Returns the first character.
int read_box_key();

} // namespace tvx
