/*
 * Sorts host errnos into DOS critical-error codes and reports a raised one through the installed
 * hook or, with no hook, as a line of text gathered in Pending. The hook and that text are
 * process-wide state, which critical_reset clears.
 */
#include "platform/base/critical.h"

#include <cerrno>
#include <cstdint>
#include <string>

namespace tvx {

std::uint8_t CriticalErrorFlag = 0;

namespace {

CriticalErrorHook Hook = nullptr;
std::string Pending;

} // namespace

const char *critical_message(int dos_code) {
    // The low byte alone selects the message, so 0x0102 reads as 2, not ready.
    switch (dos_code & 0xFF) {
    case CriticalWriteProtected: return CriticalWriteProtectedText;
    case CriticalNotReady: return CriticalNotReadyText;
    case CriticalOutOfPaper: return CriticalOutOfPaperText;
    default: return CriticalGeneralFailureText;
    }
}

CriticalErrorHook critical_set_hook(CriticalErrorHook hook) {
    CriticalErrorHook old = Hook;
    Hook = hook;
    return old;
}

int critical_code_for_errno(int e, bool printer) {
    switch (e) {
    case EROFS: return CriticalWriteProtected;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV: return CriticalNotReady;
    case ENOSPC: return printer ? CriticalOutOfPaper : -1; // a full disk is a short write
    case EIO:
    case EREMOTEIO:
    case EUCLEAN:
    case EBADMSG:
    case ESTALE:
    case ENOLINK:
    case EMEDIUMTYPE: return CriticalGeneralFailure;
    default: return -1;
    }
}

bool critical_check_errno(int e) {
    // With printer false a full disk maps to -1, so ENOSPC returns false here and no handler runs.
    int code = critical_code_for_errno(e, false);
    if (code < 0) return false;
    critical_raise(code);
    return true;
}

void critical_raise(int dos_code) {
    if (Hook) {
        Hook(dos_code);
        return;
    }
    Pending += critical_message(dos_code);
    Pending += '\n';
}

const char *critical_pending_report() {
    // The pointer leads into Pending itself, so a later critical_raise or critical_reset may
    // invalidate it.
    return Pending.c_str();
}

void critical_reset() {
    Hook = nullptr;
    Pending.clear();
    CriticalErrorFlag = 0;
}

} // namespace tvx
