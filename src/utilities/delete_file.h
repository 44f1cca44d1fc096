#pragma once
// Utilities, Delete Selected File: the file deleted, its record kept with its note.
#include <cstdint>

namespace tvx {

enum class DeleteResult { Deleted, Failed };
struct DeleteOutcome {
    DeleteResult result;
    int cause; // the errno of a failure, 0 for none
};
// Deletes the file of a record; the record stays with its note under the name "< Deleted > ".
// A file that cannot be deleted keeps its record.
DeleteOutcome delete_record_file(std::uint8_t *record);

} // namespace tvx
