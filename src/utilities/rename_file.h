#pragma once
// Utilities, Rename Selected File: the file renamed, its record and note following it.
#include <cstdint>

#include "utilities/new_file_name.h"

namespace tvx {

enum class RenameResult {
    Renamed,           // the record has the new name, the table to sort again
    MovedAway,         // into another directory, whose database has the note now; the record
                       // is a deleted one
    MovedAwayNoteLost, // the same, but the note could not be kept there
    Refused,           // not a DOS name, or the name cannot be had (another file's in any
                       // letter case): nothing changed
};
// Gives the record's file the typed name.
RenameResult rename_record_file(std::uint8_t *record, const NewFileName &name);

} // namespace tvx
