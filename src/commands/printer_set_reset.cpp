/*
 * Runs the set or reset job and hands its end to tell_job_end.
 */
#include "commands/printer_set_reset.h"

#include "commands/printer_job.h"

namespace tvx {

Reaction printer_set_reset_command() {
    tell_job_end(printer_set_reset());
    return Reaction::Stay;
}

} // namespace tvx
