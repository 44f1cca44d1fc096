#pragma once
// The printer device on Linux: the system's print spooler. Each print command is one job: its
// bytes, untranslated and in order, go to the standard input of `lp -o raw`, the first lp in an
// absolute directory of PATH, started without a shell; lp picks the queue from LPDEST, PRINTER
// or the default destination. The job starts at its first byte, so a command that sends no
// byte starts none.
//
// A spooler that cannot be started, stops taking the bytes (a broken pipe), ends with a failure
// or hangs is the critical error "printer not ready", raised once for the job: at the first
// byte when lp cannot be started, else where the failure shows. Later bytes of a failed job are
// dropped without a second box. lp gets PrinterTimeoutMs to take each part of the job and, once
// its input is closed, to end; a spooler that does not is killed and the job fails.
#include <cstddef>

namespace tvx {

constexpr int PrinterTimeoutMs = 20000;

// Writes bytes to the job in progress, starting it if none is. 0, or 1 when the job has failed
// (the critical error has been raised for it).
int printer_write(const void *data, std::size_t n);
// Ends the job in progress: hands lp the rest of its bytes, closes its input and waits for it.
// 0 when lp took the whole job (or no job was started), 1 when the job failed; the failure is
// raised here unless it was raised already. -1 when the job was given up because the program
// must end (a terminating signal during a wait for lp, looked at every quarter of a second):
// lp is killed and no critical error is raised.
int printer_end_job();

// Kills and reaps a job left running and forgets it (a fresh program state).
void printer_reset();

} // namespace tvx
