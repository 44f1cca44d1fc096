#pragma once
// Utilities, Rename Selected File: the file renamed, its record and note following it.
#include <cstdint>

#include "utilities/new_file_name.h"

namespace tvx {

enum class RenameResult {
    Renamed,            // the record has the new name, the table to sort again
    MovedAway,          // into another directory, whose database has the note now; the record
                        // is a deleted one, its note kept, the table to sort again
    MovedAwayNoteWaits, // the same, but that database could not take the note: the
                        // lost-and-found keeps it for the file's next load there
    MovedAwayNoteLost,  // the same, but the note could not be kept at all
    Refused,            // not a DOS name, or the name cannot be had (another file's in any
                        // letter case): nothing changed
};
// Gives the record's file the typed name.
RenameResult rename_record_file(std::uint8_t *record, const NewFileName &name);

} // namespace tvx
