/*
 * Runs a report as a printer job and handles two separate results: how the job ended and how the
 * print went.
 */
#include "commands/printer_job.h"

#include "dialogs/messages.h"

namespace tvx {
namespace {

constexpr int AbandonBeep = 600;
constexpr char PrintAbandonedText[] =
    "the print was abandoned: the program had to end before lp had taken it";

} // namespace

void tell_job_end(JobEnd end) {
    // Other ends leave no message.
    if (end == JobEnd::GivenUp) keep_startup_message(PrintAbandonedText);
}

Reaction print_job_command(long first, ReportMode mode) {
    status_box(" Printing ", StatusOpen);
    PrinterPrintResult r = print_to_printer(first, mode);
    tell_job_end(r.end);
    // Checked apart from r.end, so one job can both leave the message and beep.
    if (r.print == PrinterPrint::Abandoned) beep(AbandonBeep);
    status_box("", StatusClose);
    return Reaction::Stay;
}

} // namespace tvx
