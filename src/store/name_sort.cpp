#include "store/name_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/base/memory.h"
#include "platform/base/packed_key.h"
#include "store/config_block.h"
#include "store/edit_view.h"
#include "store/file_table.h"

namespace tvx {

namespace {

struct KeySpan {
    int offset, length;
};

// Byte 8, the point, is compared in the full-name key alone.
KeySpan key_of(int order) {
    switch (order & 0xFF) {
    case SortExtension: return {9, 3};
    case SortNameOnly: return {0, 8};
    default: return {0, NameFieldSize};
    }
}

// Puts the records in the order where place i takes the record now at from(i), following each
// cycle with one record aside; done(i) marks a place as filled.
template <class From, class Done>
void permute(std::uint8_t *records, std::size_t count, std::size_t size, std::uint8_t *aside,
             From from, Done done) {
    for (std::size_t i = 0; i < count; ++i) {
        // Also skips the places an earlier cycle filled, since done made them point to themselves.
        if (from(i) == i) continue;
        std::memcpy(aside, records + i * size, size);
        std::size_t j = i;
        for (;;) {
            // Read before done(j), which overwrites what from(j) returns. With places 2, 0, 1 for
            // records A B C, place 0 takes C, place 2 takes B, and place 1 closes the cycle with A
            // from aside: C A B.
            std::size_t k = from(j);
            done(j);
            if (k == i) {
                std::memcpy(records + j * size, aside, size);
                break;
            }
            std::memcpy(records + j * size, records + k * size, size);
            j = k;
        }
    }
}

// Without memory for the keys: neighbours exchanged until a pass moves nothing.
void exchange_sort(std::uint8_t *records, std::size_t count, std::size_t size, KeySpan key) {
    // Needs a count of at least 2, which sort_records ensures; count - 1 would wrap at 0. Each
    // pass leaves the greatest key at limit, so the next one stops a record earlier.
    for (std::size_t limit = count - 1; limit > 0; --limit) {
        bool swapped = false;
        for (std::size_t i = 0; i < limit; ++i) {
            std::uint8_t *a = records + i * size, *b = a + size;
            // Equal keys are not exchanged, which keeps the sort stable.
            if (std::memcmp(a + key.offset, b + key.offset, key.length) <= 0) continue;
            for (std::size_t k = 0; k < size; ++k)
                std::swap(a[k], b[k]);
            swapped = true;
        }
        if (!swapped) return;
    }
}

} // namespace

void sort_records(std::uint8_t *records, std::size_t count, int record_size, int order) {
    if (count < 2) return;
    const KeySpan key = key_of(order);
    const std::size_t size = static_cast<std::size_t>(record_size);
    auto at = [&](std::size_t i) { return records + i * size + key.offset; };
    // A table in order costs one pass and no write.
    bool sorted = true;
    for (std::size_t i = 1; i < count && sorted; ++i)
        sorted = std::memcmp(at(i - 1), at(i), key.length) <= 0;
    if (sorted) return;
    std::uint8_t aside[MaxNoteSize + NoteOffset];
    // aside has room for a record with the longest note; a larger one is swapped byte by byte
    // instead.
    if (size > sizeof aside) return exchange_sort(records, count, size, key);
    // The keys are packed into integers with the record's place beside them and sorted apart
    // from the records, which then move once each.
    if (key.length <= 4 && count <= 0xFFFFFFFFu) {
        auto *keys = static_cast<std::uint64_t *>(mem_alloc(count * sizeof(std::uint64_t)));
        if (!keys) return exchange_sort(records, count, size, key);
        for (std::size_t i = 0; i < count; ++i)
            keys[i] = PackedKey::of(at(i), key.length, 0).high | i;
        // The key sits above the 32-bit place, so one integer comparison orders by key and then by
        // place. That tie-break gives the stable order std::sort does not promise.
        std::sort(keys, keys + count);
        permute(
            records, count, size, aside, [&](std::size_t i) { return keys[i] & 0xFFFFFFFFu; },
            [&](std::size_t i) { keys[i] = (keys[i] & ~std::uint64_t(0xFFFFFFFF)) | i; });
        mem_free(keys);
    } else {
        auto *keys = static_cast<PackedKey *>(mem_alloc(count * sizeof(PackedKey)));
        // A place has 32 bits, so a larger count cannot be numbered in the keys.
        if (!keys || count > 0xFFFFFFFFu) {
            mem_free(keys);
            return exchange_sort(records, count, size, key);
        }
        for (std::size_t i = 0; i < count; ++i)
            keys[i] = PackedKey::of(at(i), key.length, static_cast<std::uint32_t>(i));
        std::sort(keys, keys + count, bytes_then_place_less);
        permute(
            records, count, size, aside, [&](std::size_t i) { return keys[i].place; },
            [&](std::size_t i) { keys[i].place = static_cast<std::uint32_t>(i); });
        mem_free(keys);
    }
}

void sort_file_table(int order) {
    if (!Files.storage) return;
    sort_records(Files.storage, Files.EntryCount, Files.RecordSize, order);
}

void resort_file_table(int order) {
    sort_file_table(order);
    reset_edit_view();
}

} // namespace tvx
