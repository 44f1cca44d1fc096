/*
 * Starts the shared printer job at index 0 in whole-table mode.
 */
#include "commands/print_notes_to_lpt1.h"

#include "commands/printer_job.h"

namespace tvx {

Reaction print_notes_to_lpt1_command() {
    return print_job_command(0, ReportMode::WholeTable);
}

} // namespace tvx
