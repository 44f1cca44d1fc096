#include "print/notes_report.h"

#include <cerrno>

#include "platform/base/code_page.h"
#include "platform/base/critical.h"
#include "platform/base/text_mode.h"
#include "platform/fs/dosfs.h"
#include "platform/printer/printer.h"
#include "store/config_block.h"
#include "store/directory_state.h"
#include "store/file_table.h"
#include "store/notes_db.h"
#include <cstddef>
#include <cstdint>
#include <string>

namespace tvx {

const char PrintFileName[] = "TAMRO###.PRT";

std::int16_t PrinterSetFlag = 0;
PrintState Printing;

namespace {

constexpr int CodesPerSet = PrinterCodeCount / 2; // On codes 0-8, Off codes 9-17

constexpr int FirstEntryLine = 4;
constexpr int LastEntryLine = 50; // an entry that starts above it begins a new page
constexpr int NoSelectedPage = 99;
constexpr int NoteColumn = 18;  // 2 + 12 + 4 characters before the note
constexpr int LineColumns = 80; // a note byte that would stand in column 80 is continued
constexpr int NotesPerLine = LineColumns - NoteColumn;

// The report's line break is LF CR, never CR LF.
constexpr char LineBreak[] = "\n\r";
constexpr char FormFeed = '\f';
constexpr char ContinuationMark = '\xAF'; // a right-pointing double angle in code page 437

const char *sort_text() {
    switch (Config ? Config->SortOrder & 0xFF : SortFullName) {
    case SortUnsorted: return "  UNSORTED  ";
    case SortNameOnly: return "  Name Only ";
    case SortExtension: return "  Extension ";
    default: return "  Full Name "; // every other value sorts by the full name
    }
}

// The lines an entry counts for the page break (124 counts 3 though it prints on 2).
int entry_lines() {
    return Files.NoteSize <= NotesPerLine ? 1 : Files.NoteSize / NotesPerLine + 1;
}

void print_entry(std::string &stream, const std::uint8_t *record) {
    stream += LineBreak;
    stream += "  ";
    for (int i = 0; i < NameFieldSize; ++i)
        stream += record[i] ? static_cast<char>(record[i]) : ' ';
    stream += " :  ";
    int column = NoteColumn;
    const std::uint8_t *note = record + NoteOffset;
    for (int i = 0; i < Files.NoteSize; ++i) {
        if (column == LineColumns) {
            print_continuation(stream);
            column = NoteColumn;
        }
        stream += static_cast<char>(note[i]);
        ++column;
    }
}

// The path in the report's code page, as the screen shows it. A control character of a
// directory's name would reach the printer as a command: it prints as '?'.
void print_path(std::string &stream) {
    for (char c : host_to_page(Directory.CurrentPath)) {
        auto byte = static_cast<unsigned char>(c);
        stream += byte < 32 || byte == 127 ? '?' : c;
    }
}

void send_code(std::int16_t code) {
    auto byte = static_cast<std::uint8_t>(code & 0xFF);
    printer_write(&byte, 1);
}

void send_codes(int first, bool stop_on_error) {
    if (!Config) return;
    for (int i = first; i < first + CodesPerSet; ++i) {
        if (Config->PrinterCodes[i] == NoPrinterCode) continue;
        send_code(Config->PrinterCodes[i]);
        if (stop_on_error && CriticalErrorFlag == 'Y') return;
    }
}

// Ends the job of a print command; failed, when the spooler refused it. A failure has shown its
// critical-error box by now: the flag it left is not the next print's, which would stop after
// its first byte.
JobEnd end_print_job(bool *failed = nullptr) {
    const int ended = printer_end_job();
    if (failed) *failed = ended > 0;
    if (CriticalErrorFlag == 'Y') CriticalErrorFlag = 'N';
    return ended < 0 ? JobEnd::GivenUp : JobEnd::Taken;
}

} // namespace

void print_page_header(std::string &stream, int page) {
    stream += LineBreak;
    stream += FormFeed;
    stream += "  Page ";
    std::string number = std::to_string(page);
    if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
    stream += number;
    stream += std::string(21, ' ');
    stream += "T A M R O V E X   \n";
    stream += LineBreak;
    stream += "  ";
    print_path(stream);
    stream += LineBreak;
    stream += LineBreak;
    stream += "  Sorted on : ";
    stream += sort_text();
    stream += LineBreak;
    stream += LineBreak;
}

void print_continuation(std::string &stream) {
    stream += LineBreak;
    stream += std::string(15, ' ');
    stream += ContinuationMark;
    stream += "  ";
}

void print_report(std::string &stream, long first, ReportMode mode) {
    if (mode == ReportMode::WholeTable) {
        int page = 1;
        print_page_header(stream, page);
        int line = FirstEntryLine;
        Printing.SelectionLine = NoSelectedPage;
        for (std::size_t i = first < 0 ? 0 : static_cast<std::size_t>(first); i < Files.EntryCount;
             ++i) {
            if (line > LastEntryLine) {
                line = FirstEntryLine;
                print_page_header(stream, ++page);
                Printing.SelectionLine = FirstEntryLine;
            }
            print_entry(stream, Files.record(i));
            line += entry_lines();
        }
        stream += FormFeed;
        return;
    }
    // A selected note continues the page of the one before; page headers of selected notes
    // always say page 1.
    if (Printing.SelectionLine > LastEntryLine) {
        print_page_header(stream, 1);
        Printing.SelectionLine = FirstEntryLine;
    }
    if (first < 0 || static_cast<std::size_t>(first) >= Files.EntryCount) return;
    print_entry(stream, Files.record(static_cast<std::size_t>(first)));
    Printing.SelectionLine += entry_lines();
}

DiskPrintResult print_notes_to_disk() {
    // The report is written beside the old one and renamed into place, so a failed print (a
    // full disk part way) leaves the old report whole and no truncated file.
    int selection_line = Printing.SelectionLine;
    std::string report;
    print_report(report, 0, ReportMode::WholeTable);
    std::string bytes = text_encode(report);
    errno = 0;
    if (dos_replace_file(PrintFileName, bytes.data(), bytes.size(), nullptr) == 0)
        return {DiskPrint::Written, 0};
    int cause = errno ? errno : EIO;
    Printing.SelectionLine = selection_line;               // nothing was printed
    if (CriticalErrorFlag == 'Y') CriticalErrorFlag = 'N'; // the caller's 3011 box says it
    return {DiskPrint::NotWritten, cause};
}

PrinterPrintResult print_to_printer(long first, ReportMode mode) {
    send_on_codes();
    if (CriticalErrorFlag == 'Y') {
        JobEnd end = end_print_job();
        CriticalErrorFlag = 'N';
        return {PrinterPrint::Abandoned, end};
    }
    // The spooler may refuse the job only once it has it all: what the print moved on is put
    // back as a print that stopped after the On codes leaves it (the On codes counted as sent,
    // the selected notes' line count as it was).
    const int selection_line = Printing.SelectionLine;
    std::string report;
    print_report(report, first, mode);
    printer_write(report.data(), report.size());
    send_off_codes();
    bool refused = false;
    const JobEnd end = end_print_job(&refused);
    if (!refused) return {PrinterPrint::Sent, end};
    PrinterSetFlag = 1;
    Printing.SelectionLine = selection_line;
    return {PrinterPrint::Abandoned, end};
}

JobEnd printer_set_reset() {
    if (PrinterSetFlag == 1)
        send_off_codes();
    else
        send_on_codes();
    return end_print_job();
}

void send_on_codes() {
    PrinterSetFlag = 1;
    send_codes(0, true);
}

void send_off_codes() {
    PrinterSetFlag = 0;
    send_codes(CodesPerSet, false);
}

void print_reset() {
    PrinterSetFlag = 0;
    Printing = PrintState{};
}

} // namespace tvx
