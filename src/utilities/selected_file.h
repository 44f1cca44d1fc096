#pragma once
// The selected file, the file of the CurrentRecord, as the file utilities name it.
#include <cstdint>
#include <string>

namespace tvx {

// The CurrentRecord, or nullptr with an empty table.
std::uint8_t *selected_record();
// Its name field reads "< Deleted > ".
bool is_deleted_record(const std::uint8_t *record);
// The name field as text, up to its first NUL: "ALPHA   .TXT", "README".
std::string name_field_text(const std::uint8_t *record);
// The DOS name the file services are given: "ALPHA.TXT", "README".
std::string record_dos_name(const std::uint8_t *record);
// With the list on its first record (after a re-sort): the cursor on the first record of that
// page that is not a deleted one, so that the next command acts on a file. Stays where it is
// when the page has none.
void select_first_live_record();

} // namespace tvx
