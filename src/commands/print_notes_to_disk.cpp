/*
 * Runs the disk report with the status box open around it; a failure is shown before that box
 * closes.
 */
#include "commands/print_notes_to_disk.h"

#include "dialogs/messages.h"
#include "print/notes_report.h"

namespace tvx {

Reaction print_notes_to_disk_command() {
    status_box(" Printing ", StatusOpen);
    if (print_notes_to_disk().result != DiskPrint::Written) show_error(msg::PrintDiskError);
    status_box("", StatusClose);
    return Reaction::Stay;
}

} // namespace tvx
