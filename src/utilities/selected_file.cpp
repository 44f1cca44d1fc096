/*
 * Finds the record under the cursor, reads its name in two forms, and moves the cursor off deleted
 * records.
 */
#include "utilities/selected_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "store/edit_view.h"
#include "store/file_table.h"

namespace tvx {

std::uint8_t *selected_record() {
    long i = current_record_index();
    return i < 0 ? nullptr : Files.record(static_cast<std::size_t>(i));
}

bool is_deleted_record(const std::uint8_t *record) {
    return std::memcmp(record, DeletedNameField, NameFieldSize) == 0;
}

std::string name_field_text(const std::uint8_t *record) {
    const char *field = reinterpret_cast<const char *>(record);
    // A name may fill the whole field with no NUL after it, hence the bounded length.
    return std::string(field, strnlen(field, NameFieldSize));
}

std::string record_dos_name(const std::uint8_t *record) {
    return name_field_to_dos(record);
}

void select_first_live_record() {
    for (int row = 0; row < ListRows; ++row) {
        const std::size_t i = EditView.TopRecord + static_cast<std::size_t>(row);
        // A short last page ends here, the cursor unmoved.
        if (i >= Files.EntryCount) return;
        if (!is_deleted_record(Files.record(i))) {
            // With TopRecord 0 and records 0 and 1 deleted, the cursor goes to row 2.
            EditView.CursorRow = row;
            return;
        }
    }
}

} // namespace tvx
