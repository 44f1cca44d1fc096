#pragma once
// A fresh program in the same process: the state of every room put back, each room by its own
// reset, for the next session of a test, a fuzz run or a benchmark.
namespace tvx {

void reset_program();

} // namespace tvx
