#pragma once
// The sorts of the FileTable by name, by base name or by extension.
#include <cstddef>
#include <cstdint>

#include "store/config_block.h"

namespace tvx {

// Sorts the FileTable's records in place by the key of order (low byte): SortExtension (bytes
// 9-11), SortNameOnly (bytes 0-7), anything else the whole name field (bytes 0-11). The order
// is exactly that of the stable bubble sort over unsigned key bytes.
void sort_file_table(int order);
// Whether order sorts by the whole name field (every order but the other two).
inline bool sorts_by_full_name(int order) {
    return (order & 0xFF) != SortNameOnly && (order & 0xFF) != SortExtension;
}
// The same over any array of records (count records of record_size bytes).
void sort_records(std::uint8_t *records, std::size_t count, int record_size, int order);
// The re-sort after a change of order or of a name: the sort, and the editor home
// (reset_edit_view). The list must then be drawn again.
void resort_file_table(int order);

} // namespace tvx
