/*
 * Stores the order in the options if Config is set; the table is re-sorted either way.
 */
#include "store/sort_criteria.h"

#include <cstdint>
#include <iterator>

#include "store/config_block.h"
#include "store/name_sort.h"

namespace tvx {

void choose_sort_order(int order) {
    if (Config) Config->SortOrder = static_cast<std::int16_t>(order);
    resort_file_table(order);
}

} // namespace tvx
