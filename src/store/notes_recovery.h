#pragma once
// The notes that cannot be saved where they belong (a signal, the terminal gone, a database
// another program changed, is writing or holds): they go to a recovery file in the user's
// state directory, and standard error says where. The same bytes are written once a run for a
// directory: a recovery of what the last recovery file there holds already writes nothing.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tvx {

constexpr int UnsavedNotesStatus = 3; // the exit status when the notes could not be saved

// Why the notes went to a recovery file, as standard error says it.
enum class KeptBecause {
    Changed,      // the database was changed by another program (the table's notes)
    Clashes,      // the same, this side's notes of the clashes only
    BeingWritten, // another program was writing the database
    InUse,        // another TAMROVEX holds the directory
};

// Writes the notes as a compacting save would have written them to a recovery file. 0 written,
// 1 not; either way unsaved_notes_report() then tells.
int keep_unsaved_notes();
// Writes bytes of the database's format to a recovery file for the reason given: standard
// error will say why and where. 0 and its path, 1 not written (nothing said).
int keep_notes_apart(const std::uint8_t *bytes, std::size_t size, KeptBecause why,
                     std::string &path);
// The table's notes (as a compacting save would write them) kept apart so.
int keep_table_apart(KeptBecause why, std::string &path);
// The messages for standard error once the terminal is restored, a line each (without the
// program's name and the last line end); "" when nothing was kept apart.
const char *unsaved_notes_report();
// A save wrote the table to its database: a table kept apart before (a clash answered N, a file
// being written or held) is in its database now, when no load has replaced it since.
void notes_table_saved();
// A load replaced the table: notes of it kept apart and not saved since are only kept apart.
void notes_table_replaced();
// Whether some notes kept apart this run are not in their database: the notes could not be
// saved, and the exit status says so. A recovery file that a later save of the same table made
// needless stays (and was said), but is not counted.
bool notes_only_kept_apart();
void notes_recovery_reset();

} // namespace tvx
