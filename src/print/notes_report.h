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

// The Print Notes commands.
void print_notes_to_disk();
void print_notes_to_printer();
void print_selected_note();
// Printer Set / Reset: the Off codes after the On codes were sent, else the On codes.
void printer_set_reset();

void send_on_codes();
void send_off_codes();

// Back to the start state.
void print_reset();

} // namespace tvx
