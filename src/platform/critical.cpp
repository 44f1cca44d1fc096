/*
 * Sorts host errors into DOS critical error codes and passes them to the installed hook; while
 * there is no hook, the message texts gather in a buffer, one per line. Hook and buffer are shared
 * by the whole process, and critical_reset drops both.
 */
#include "platform/critical.h"

#include <cerrno>
#include <string>

namespace tvx {
namespace {

CriticalErrorHook Hook = nullptr;
std::string Pending;

const char *text_for(int dos_code) {
    switch (dos_code & 0xFF) {
    case CriticalWriteProtected: return "0001 - Disk is Write Protected !";
    case CriticalNotReady: return "0002 - Drive / Printer Not Ready !";
    case CriticalOutOfPaper: return "0009 - Printer is Out of Paper !";
    default: return "0012 - General Device Failure !";
    }
}

} // namespace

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
    // Classed as a non-printer error, so ENOSPC raises nothing here and returns false.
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
    Pending += text_for(dos_code);
    Pending += '\n';
}

const char *critical_pending_report() {
    // The pointer leads into Pending, so it holds only until the next raise or reset changes that
    // string.
    return Pending.c_str();
}

void critical_reset() {
    Hook = nullptr;
    Pending.clear();
}

} // namespace tvx
