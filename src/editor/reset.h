#pragma once
namespace tvx {
// The editor room's state as a fresh program has it: the list's rulers not yet shown.
void reset_editor();
} // namespace tvx
