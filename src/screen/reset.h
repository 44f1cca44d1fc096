#pragma once
namespace tvx {
// The screen room's state as a fresh program has it: no cell grid set up.
void reset_screen();
} // namespace tvx
