#pragma once
// DOS critical errors on Linux: the file and printer operations of the platform layer map the
// host errors that DOS would have raised as critical errors onto the DOS codes and call the
// installed handler, which shows its box; then the operation fails.
#include <cstdint>

namespace tvx {

// 'Y' once a critical error has been raised and said (its box, or kept for standard error);
// the operation that failed sets it back to 'N' when its own report covers it. 0 at start.
extern std::uint8_t CriticalErrorFlag;

enum DosCriticalCode {
    CriticalWriteProtected = 0, // EROFS
    CriticalNotReady = 2,       // ENOMEDIUM, ENXIO, ENODEV, a spooler that fails
    CriticalOutOfPaper = 9,     // ENOSPC from a printer device
    CriticalGeneralFailure = 12 // EIO and other device failures
};

// The messages of the four codes; the dialogs' message table takes them from here.
constexpr const char *CriticalWriteProtectedText = "0001 - Disk is Write Protected !";
constexpr const char *CriticalNotReadyText = "0002 - Drive / Printer Not Ready !";
constexpr const char *CriticalOutOfPaperText = "0009 - Printer is Out of Paper !";
constexpr const char *CriticalGeneralFailureText = "0012 - General Device Failure !";
// The message of a DOS critical-error code (any other code is a general failure).
const char *critical_message(int dos_code);

using CriticalErrorHook = void (*)(int dos_code);

// Installs a handler; returns the one in force before (nullptr: none).
CriticalErrorHook critical_set_hook(CriticalErrorHook hook);
// For a disk file operation that failed with errno e: when e is a critical error, calls the
// handler (or, with none installed, keeps the message for standard error) and returns true.
bool critical_check_errno(int e);
// The DOS code for a host errno, or -1 when the errno is an ordinary failure.
int critical_code_for_errno(int e, bool printer);
// Raises a critical error with a DOS code directly (the printer).
void critical_raise(int dos_code);
// Messages of critical errors met while no handler was installed, to print on standard error
// after the terminal is restored.
const char *critical_pending_report();
// No handler, nothing pending, CriticalErrorFlag 0.
void critical_reset();

} // namespace tvx
