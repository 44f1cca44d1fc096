#pragma once
// The critical-error handler: a failing disk or device said in a box of its own; it sets
// CriticalErrorFlag (platform/critical.h) to tell the caller it has been said.
#include <cstdint>

#include "platform/critical.h"

namespace tvx {

// Shows the critical-error box for a DOS error code and sets CriticalErrorFlag to 'Y'.
void critical_error_handler(int dos_code);
// Installs the handler through the platform's hook, keeping the one in force.
void install_critical_error_handler();
void remove_critical_error_handler();
// Forgets the handler's installation (fresh program state).
void critical_error_reset();

} // namespace tvx
