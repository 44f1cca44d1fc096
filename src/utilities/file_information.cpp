/*
 * Turns a directory entry, the disk's counts and the table's total into figures ready to show.
 * When a file system query fails its caller gets nullopt, not half-filled figures.
 */
#include "utilities/file_information.h"

#include "platform/base/code_page.h"
#include "platform/fs/dos_disks.h"
#include "platform/fs/dos_file_info.h"
#include "platform/fs/dosfs.h"
#include "store/file_table.h"
#include "utilities/selected_file.h"
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace tvx {

std::optional<FileStatistics> selected_file_statistics() {
    const std::uint8_t *record = selected_record();
    if (!record) return std::nullopt;
    DosEntry entry;
    if (dos_find_file(record_dos_name(record), entry) != 0) return std::nullopt;
    FileStatistics s;
    s.size = entry.size;
    // A date word of 22639 gives 44 here, so 2024 kept as 24, then month 3 and day 15.
    s.year = (1980 + (entry.date >> 9)) % 100;
    s.month = entry.date >> 5 & 0x0F;
    s.day = entry.date & 0x1F;
    s.hours = entry.time >> 11;
    s.minutes = entry.time >> 5 & 0x3F;
    // The word counts seconds in twos: 29 gives 58, and the result is always even.
    s.seconds = (entry.time & 0x1F) * 2;
    return s;
}

std::optional<DiskFigures> disk_figures() {
    DosDiskFree disk;
    if (dos_disk_free(disk) != 0) return std::nullopt;
    DiskFigures figures;
    figures.label = host_to_page(dos_disk_label());
    // Cut after the conversion, when one byte is one character.
    if (figures.label.size() > DiskLabelLength) figures.label.resize(DiskLabelLength);
    if (figures.label.empty()) figures.label.assign(DiskLabelLength, ' ');
    figures.total_bytes = disk.total_bytes;
    figures.free_bytes = disk.free_bytes;
    figures.listed_bytes = Files.DirectorySize;
    return figures;
}

std::string fitted_figure(std::uint64_t bytes, std::size_t width) {
    std::string text = std::to_string(bytes);
    static constexpr const char *Units[] = {" KB", " MB", " GB", " TB", " PB", " EB"};
    for (const char *unit : Units) {
        if (text.size() <= width) break;
        // For 1536000 at width 6, "1500 KB" is still 7 characters, so a second shift makes it "1
        // MB".
        bytes >>= 10;
        text = std::to_string(bytes) + unit;
    }
    return text;
}

} // namespace tvx
