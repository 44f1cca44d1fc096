/*
 * Sets the key state and the critical error flag to their starting values, then calls
 * dialogs_reset.
 */
#include "dialogs/reset.h"

#include "dialogs/critical_error.h"
#include "dialogs/key_input.h"
#include "dialogs/messages.h"

namespace tvx {

void reset_dialogs() {
    Keys = KeyState{};
    CriticalErrorFlag = 0;
    dialogs_reset();
}

} // namespace tvx
