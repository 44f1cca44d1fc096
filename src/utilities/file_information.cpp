#include "utilities/file_information.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "dialogs/box.h"
#include "dialogs/key_input.h"
#include "platform/cp437.h"
#include "platform/dos_file_info.h"
#include "platform/dosfs.h"
#include "screen/text_output.h"
#include "store/file_table.h"
#include "utilities/selected_file.h"

namespace tvx {
namespace {

constexpr int BoxLeft = 20, BoxTop = 5, BoxRight = 50, BoxBottom = 14;
constexpr int BoxInsideRight = BoxRight - 1;
constexpr int LabelLength = 11;
constexpr char DriveLetter = 'C';

// Both boxes: the backup, the blank inside in TextColor, the frame and title in one pair.
bool open_information_box(Box &box, const ColourPair &frame, const char *title) {
    if (!box.open(BoxLeft, BoxTop, BoxRight, BoxBottom)) return false;
    const ConfigBlock &c = box_colours();
    box.fill(c.TextColor);
    box.frame('d', 'd', frame);
    put_text(27, BoxTop, frame, title);
    return true;
}

std::string formatted(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char *format, ...) {
    char text[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// A byte count in at most width characters: whole when it fits, else in the smallest of
// KB, MB, GB ... (1024 each) that fits, rounded down. The inside of the box ends at column 49,
// and a size of 13 digits or a disk of 100 TB would run over the frame.
std::string fitted_figure(std::uint64_t bytes, std::size_t width) {
    std::string text = std::to_string(bytes);
    static constexpr const char *Units[] = {" KB", " MB", " GB", " TB", " PB", " EB"};
    for (const char *unit : Units) {
        if (text.size() <= width) break;
        bytes >>= 10;
        text = std::to_string(bytes) + unit;
    }
    return text;
}

// A label and its value on one row: the label in ConstantColor, the value in TextColor.
void put_figure(int row, const char *label, int value_column, const std::string &value) {
    const ConfigBlock &c = box_colours();
    put_text(23, row, c.ConstantColor, label);
    put_text(value_column, row, c.TextColor, value.c_str());
}

} // namespace

void show_file_statistics() {
    const std::uint8_t *record = selected_record();
    if (!record) return;
    DosEntry entry;
    if (dos_find_file(record_dos_name(record), entry) != 0) return;
    Box box;
    if (!open_information_box(box, box_colours().PrimaryWindowColor, " File Statistics ")) return;
    const ColourPair &text = box_colours().TextColor;
    put_textf(30, 6, text.foreground, text.background, "%-12s", name_field_text(record).c_str());
    int year = (1980 + (entry.date >> 9)) % 100;
    int month = entry.date >> 5 & 0x0F, day = entry.date & 0x1F;
    int hours = entry.time >> 11, minutes = entry.time >> 5 & 0x3F,
        seconds = (entry.time & 0x1F) * 2;
    put_figure(8, "File Size    : ", 38,
               formatted("%-8s", fitted_figure(entry.size, BoxInsideRight - 38 + 1).c_str()));
    put_figure(10, "Last Updated : ", 38, formatted("%02d/%02d/%02d", month, day, year));
    put_figure(12, "Update Time  : ", 38, formatted("%02d:%02d:%02d", hours, minutes, seconds));
    read_key();
}

void show_disk_information() {
    DosDiskFree disk;
    if (dos_disk_free(disk) != 0) return;
    std::string label = host_to_cp437(dos_disk_label());
    if (label.size() > LabelLength) label.resize(LabelLength);
    if (label.empty()) label.assign(LabelLength, ' ');
    Box box;
    if (!open_information_box(box, box_colours().SecondaryWindowColor, " Disk Information "))
        return;
    put_figure(7, "Volume ID  : ", 36, formatted("%10s", label.c_str()));
    put_figure(8, "Drive      : ", 36, formatted("%c", DriveLetter));
    constexpr std::size_t Width = BoxInsideRight - 36 + 1;
    put_figure(9, "Drive Size : ", 36, fitted_figure(disk.total_bytes, Width));
    put_figure(10, "Dir. Size  : ", 36, fitted_figure(Files.DirectorySize, Width));
    put_figure(11, "Free Space : ", 36, fitted_figure(disk.free_bytes, Width));
    read_key();
}

} // namespace tvx
