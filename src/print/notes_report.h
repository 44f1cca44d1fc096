#pragma once
// The notes report of the FileTable, to "TAMRO###.PRT" or to the printer, a selected note alone,
// and the printer's On and Off codes.
#include <cstdint>
#include <string>

namespace tvx {

extern const char PrintFileName[]; // "TAMRO###.PRT"

// 1 after the On codes were sent, 0 after the Off codes.
extern std::int16_t PrinterSetFlag;

struct PrintState {
    // The line count of Print Selected Note's page; above the 50-line page limit at the start,
    // so the first note printed that way begins a new page.
    int SelectionLine = 99;
};
extern PrintState Printing;

enum class ReportMode { WholeTable, Selected };

// Appends report entries to the stream: from the first record to the end of the table with
// its page headers and the closing form feed, or the first record's entry alone (first -1: no
// record) continuing the page of the last selected note. Moves SelectionLine on.
void print_report(std::string &stream, long first, ReportMode mode);
void print_page_header(std::string &stream, int page);
void print_continuation(std::string &stream);

enum class DiskPrint { Written, NotWritten };
struct DiskPrintResult {
    DiskPrint result;
    int cause; // the errno of a failure, 0 for none
};
// The whole table's report to "TAMRO###.PRT", in place of the old one only once it is complete:
// a report not written leaves the old file and SelectionLine as they were. A critical error met
// on the way counts as said: the caller shows 3011.
DiskPrintResult print_notes_to_disk();

// How a printer job ended: lp took it (or it failed, its critical error shown by now), or it
// was given up because the program had to end before lp had taken it.
enum class JobEnd { Taken, GivenUp };
enum class PrinterPrint {
    Sent,      // the On codes, the report and the Off codes
    Abandoned, // a critical error stood after the On codes (nothing more was sent), or the
               // spooler refused the job: PrinterSetFlag 1, SelectionLine as before the print
};
struct PrinterPrintResult {
    PrinterPrint print;
    JobEnd end;
};
// One printer job of print_report's entries from first (ReportMode as there) between the On
// and the Off codes.
PrinterPrintResult print_to_printer(long first, ReportMode mode);
// Printer Set / Reset: the Off codes after the On codes were sent, else the On codes; one job.
JobEnd printer_set_reset();

void send_on_codes();
void send_off_codes();

// Back to the start state.
void print_reset();

} // namespace tvx
