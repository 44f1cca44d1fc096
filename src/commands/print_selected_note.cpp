/*
 * Starts the shared printer job at the current record's index in selected mode.
 */
#include "commands/print_selected_note.h"

#include "commands/printer_job.h"
#include "store/file_table.h"

namespace tvx {

Reaction print_selected_note_command() {
    return print_job_command(current_record_index(), ReportMode::Selected);
}

} // namespace tvx
