#pragma once
// What the store's results say, in the program's numbered messages: as text for standard error
// (the script modes) and in boxes for the full screen (the commands and the start-up).
#include <string>
#include <vector>

#include "store/config_file.h"
#include "store/directory_load.h"
#include "store/notes_db.h"

namespace tvx {

// The message for a directory that could not be listed, with its cause (an errno).
std::string listing_failure(int cause);
// The message of a database that is there but cannot be read, with its cause.
std::string unreadable_notes(int cause);
// True, and the flag set back, when a critical error has been raised and said meanwhile: the
// failure it caused needs no message of its own.
bool critical_error_said();

// The messages of a load's outcome, the one of a database that opens read only too; none for
// Loaded (the notes that followed are said apart). A listing failure that a critical error has
// said gives none either.
std::vector<std::string> load_messages(const LoadOutcome &outcome);
// The messages of a save's outcome in the order they are said: the damaged file kept aside
// (1013), then the failure. with_cause: the host's cause after a failed write, as standard
// error says it; a box shows the message alone.
std::vector<std::string> save_messages(const SaveOutcome &outcome, bool with_cause);
// "1001 - Allocation Error for Config File !" for NoMemory.
std::vector<std::string> config_messages(ConfigResult result);

// The full screen's watch over a load: the status box through the steps.
void show_load_step(LoadStep step);
// A load's outcome on the screen: a failure closes the status box and is said in a box (one of
// an empty directory with a beep), and the cursor goes home; a load that took notes from
// elsewhere says how many (1015).
void show_load_outcome(const LoadOutcome &outcome);
// The full screen's load: the status box through its steps, every message in a box.
LoadOutcome load_directory_shown(DirectoryLoad how = {});
// Each message of a save's outcome in a box.
void show_save_outcome(const SaveOutcome &outcome);
// The re-sort of the dialogs (choose_sort_order), in the status box " Sorting  ".
void resort_in_status_box(int order);

} // namespace tvx
