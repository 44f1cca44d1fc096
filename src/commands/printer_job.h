#pragma once
// What the printer commands (Print Notes to Lpt1, Print Selected Note, Printer Set / Reset) show
// of their job.
#include "commands/reaction.h"
#include "print/notes_report.h"

namespace tvx {

// A job given up because the program had to end is said on standard error, where the user
// will look.
void tell_job_end(JobEnd end);
// One printer job of the report under the status box " Printing "; a print abandoned at a
// critical error after the On codes beeps. Always Stay.
Reaction print_job_command(long first, ReportMode mode);

} // namespace tvx
