#pragma once
namespace tvx {
// The dialogs room's state as a fresh program has it: no key read, no critical error met, no
// box or message kept.
void reset_dialogs();
} // namespace tvx
