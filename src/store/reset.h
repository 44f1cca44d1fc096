#pragma once
namespace tvx {
// The store room's state as a fresh program has it: no FileTable, no options in force, no
// database open, nothing followed, merged or kept for recovery, the view home.
void reset_store();
} // namespace tvx
