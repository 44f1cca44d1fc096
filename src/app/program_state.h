#pragma once
namespace tvx {
// Puts every subsystem's state back to what a fresh process has.
void reset_program_state();
} // namespace tvx
