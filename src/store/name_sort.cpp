#include "store/name_sort.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/app_state.h"
#include "dialogs/messages.h"
#include "editor/edit_view.h"
#include "store/file_table.h"

namespace tvx {

void sort_records(std::uint8_t *records, std::size_t count, int record_size, int order) {
    if (count < 2) return;
    int offset = 0, length = NameFieldSize;
    switch (order & 0xFF) {
    case 3: offset = 9, length = 3; break;
    case 2: offset = 0, length = 8; break;
    default: break;
    }
    const std::size_t size = static_cast<std::size_t>(record_size);
    auto key = [&](std::size_t i) { return records + i * size + offset; };
    auto less = [&](std::size_t a, std::size_t b) {
        return std::memcmp(key(a), key(b), length) < 0;
    };
    // A table in order costs one pass and no write.
    bool sorted = true;
    for (std::size_t i = 1; i < count && sorted; ++i)
        sorted = !less(i, i - 1);
    if (sorted) return;
    // The stable order of the keys is the order the bubble sort of equal keys gives.
    std::vector<std::size_t> from(count);
    for (std::size_t i = 0; i < count; ++i)
        from[i] = i;
    std::stable_sort(from.begin(), from.end(), less);
    // Position i takes the record now at from[i]: follow each cycle with one record aside.
    std::vector<std::uint8_t> aside(size);
    for (std::size_t i = 0; i < count; ++i) {
        if (from[i] == i) continue;
        std::memcpy(aside.data(), records + i * size, size);
        std::size_t j = i;
        for (;;) {
            std::size_t k = from[j];
            from[j] = j;
            if (k == i) {
                std::memcpy(records + j * size, aside.data(), size);
                break;
            }
            std::memcpy(records + j * size, records + k * size, size);
            j = k;
        }
    }
}

void sort_file_table(int order) {
    if (!Files.storage) return;
    sort_records(Files.storage, Files.EntryCount, Files.RecordSize, order);
}

void resort_file_table(int order) {
    status_box(" Sorting  ", 0);
    sort_file_table(order);
    reset_edit_view();
    App.ListChanged = -1;
    status_box("", 2);
}

} // namespace tvx
