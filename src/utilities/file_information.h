#pragma once
// The figures of the two information boxes: the selected file's statistics and the disk's.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tvx {

struct FileStatistics {
    std::uint64_t size = 0;
    int year = 0; // two digits
    int month = 0, day = 0;
    int hours = 0, minutes = 0, seconds = 0;
};
// The size and last update of the selected file; none with an empty table or when the
// directory holds no such file (a deleted record).
std::optional<FileStatistics> selected_file_statistics();

constexpr int DiskLabelLength = 11;
constexpr char DriveLetter = 'C';

struct DiskFigures {
    std::string label; // DiskLabelLength characters of code page 437, blanks for none
    std::uint64_t total_bytes = 0, free_bytes = 0;
    std::uint64_t listed_bytes = 0; // the size of the listed files
};
// The figures of the disk holding the listed directory; none when they cannot be had.
std::optional<DiskFigures> disk_figures();

// A byte count in at most width characters: whole when it fits, else in the smallest of
// KB, MB, GB ... (1024 each) that fits, rounded down.
std::string fitted_figure(std::uint64_t bytes, std::size_t width);

} // namespace tvx
