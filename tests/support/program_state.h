#pragma once
// A fresh program in the same process: every subsystem's state put back, for the next session
// of a test, a fuzz run or a benchmark.
namespace tvx {

// Puts every subsystem's state back to what a fresh process has.
void reset_program_state();

} // namespace tvx
