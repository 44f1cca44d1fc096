/*
 * Checks the record sort against a plain bubble sort on random tables, then the sort of the loaded
 * file table and the resort with its status box. Both parts rest on one rule: equal keys keep the
 * order they had, so each expected result is one exact table. The fixture's sorted() sorts the
 * shared table in place before listing it, so a second call starts from the order the first one
 * left.
 */
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/memory.h"
#include "store/directory_state.h"
#include "store/edit_view.h"
#include "store/name_sort.h"
#include "store/store_fixture.h"
#include "support/host_faults.h"

namespace tvx::test {
namespace {

// The bubble sort as the original program does it: whole records exchanged in place, the
// limit moving back after each pass, stopping after a pass without a swap.
void bubble_sort(std::vector<std::uint8_t> &t, int record_size, int order) {
    std::size_t count = t.size() / record_size;
    // Without this an empty table would make count - 1 wrap to the largest std::size_t.
    if (count < 2) return;
    int offset = 0, length = 12;
    if ((order & 0xFF) == 3) offset = 9, length = 3;
    if ((order & 0xFF) == 2) offset = 0, length = 8;
    for (std::size_t limit = count - 1; limit > 0; --limit) {
        bool swapped = false;
        for (std::size_t i = 0; i < limit; ++i) {
            std::uint8_t *a = &t[i * record_size], *b = a + record_size;
            // Strictly greater: equal keys are not exchanged, which keeps the sort stable.
            if (std::memcmp(a + offset, b + offset, length) > 0) {
                for (int k = 0; k < record_size; ++k)
                    std::swap(a[k], b[k]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
}

TEST(NameSort, SameOrderAsTheBubbleSortOnRandomTables) {
    std::mt19937 rng(12345);
    // Few distinct bytes, zeros included, so that many keys are equal.
    const std::uint8_t alphabet[] = {0, ' ', '.', '<', '1', 'A', 'B', 'a'};
    // Only the low byte picks the key: 0x102 sorts as 2 and 0x203 as 3, while 0, 4, -1 and 255
    // compare all 12 bytes as 1 does.
    const int orders[] = {0, 1, 2, 3, 4, 0x102, 0x203, -1, 255};
    for (int round = 0; round < 60; ++round) {
        std::size_t count = round < 3 ? round : 2 + rng() % 300;
        // 15 bytes is the least that holds the 12 key bytes, the zero at 12 and the row number at
        // 13 and 14.
        int record_size = 15 + static_cast<int>(rng() % 8);
        std::vector<std::uint8_t> table(count * record_size);
        for (std::size_t r = 0; r < count; ++r) {
            std::uint8_t *rec = &table[r * record_size];
            for (int k = 0; k < 12; ++k)
                rec[k] = alphabet[rng() % (round % 2 ? 3 : 8)];
            rec[12] = 0;
            for (int k = 13; k < record_size; ++k)
                rec[k] = static_cast<std::uint8_t>(rng());
            rec[13] = static_cast<std::uint8_t>(r); // tells equal keys apart
            // Up to 301 records need a second byte: row 300 is stored as 44 and 1.
            rec[14] = static_cast<std::uint8_t>(r >> 8);
        }
        for (int order : orders) {
            std::vector<std::uint8_t> expect = table, got = table;
            bubble_sort(expect, record_size, order);
            // Every fifth round without memory for the keys.
            mem_fail_always(round % 5 == 4);
            sort_records(got.data(), count, record_size, order);
            mem_fail_always(false);
            ASSERT_EQ(got, expect) << "round " << round << " order " << order;
        }
    }
}

const std::string Deleted = DeletedNameField;

struct Sorting : StoreTest {
    std::vector<std::string> sorted(int order) {
        sort_file_table(order);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < Files.EntryCount; ++i)
            out.push_back(name_field_to_dos(Files.record(i)) + "=" + trim(note(i)));
        return out;
    }
};

TEST_F(Sorting, KeysOfTheThreeOrders) {
    start();
    using V = std::vector<std::string>;
    make_file_table({{"README.TXT", "t"}, {"README.BAK", "b"}}, 4);
    // The first eight bytes are equal, so the order given stays although BAK is below TXT.
    EXPECT_EQ(sorted(2), (V{"README.TXT=t", "README.BAK=b"}));
    EXPECT_EQ(sorted(1), (V{"README.BAK=b", "README.TXT=t"}));
    make_file_table({{"X.AB", "x"}, {"Y.A", "y"}}, 4);
    EXPECT_EQ(sorted(3), (V{"Y.A=y", "X.AB=x"}));
    make_file_table({{"AB.X", "1"}, {"AB", "2"}, {"ABC.X", "3"}, {"1A", "4"}, {Deleted, "5"}}, 4);
    EXPECT_EQ(sorted(1), (V{"1A=4", "=5", "AB=2", "AB.X=1", "ABC.X=3"}));
    make_file_table({{"B.TXT", "1"}, {"A", "2"}, {"C.BAK", "3"}, {"D", "4"}}, 4);
    EXPECT_EQ(sorted(3), (V{"A=2", "D=4", "C.BAK=3", "B.TXT=1"}));
    // Starts from A, D, C.BAK, B.TXT, so an order 0 that moved nothing would not equal the sort by
    // name.
    std::vector<std::string> by_zero = sorted(0);
    EXPECT_EQ(by_zero, sorted(1));
}

TEST_F(Sorting, ResortPutsTheCursorOnTheFirstRecordAndRedraws) {
    start();
    make_file_table({{"A", "1"}, {"B", "2"}}, 4);
    // Starts away from the first record and note position, so the checks below need a real reset
    // even with the records already in order.
    EditView.TopRecord = 1;
    EditView.CursorRow = 0;
    EditView.NotePosition = 3;
    resort_in_status_box(1); // nothing moves
    EXPECT_EQ(current_record_index(), 0);
    EXPECT_EQ(EditView.NotePosition, 1);
    EXPECT_EQ(name_field_to_dos(Files.record(0)), "A");
    EXPECT_NE(screen_text(35, 11, 10), " Sorting  "); // closed again
}

} // namespace
} // namespace tvx::test
