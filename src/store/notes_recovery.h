#pragma once
// The notes of a program that must end (a signal, the terminal gone) and cannot save them: they
// go to a recovery file in the user's state directory, and standard error says where.
#include <cstddef>
#include <cstdint>

namespace tvx {

constexpr int UnsavedNotesStatus = 3; // the exit status when the notes could not be saved

// Writes the notes as a compacting save would have written them to a recovery file. 0 written,
// 1 not; either way unsaved_notes_report() then tells.
int keep_unsaved_notes();
// Writes bytes of the database's format to a recovery file because the database on disk was
// changed by another program: standard error will say so, what ("this program's notes are
// kept") and where. 0 written, 1 not (nothing said).
int keep_notes_apart(const std::uint8_t *bytes, std::size_t size, const char *what);
// The messages for standard error once the terminal is restored, a line each (without the
// program's name and the last line end); "" when every note was saved.
const char *unsaved_notes_report();
void notes_recovery_reset();

} // namespace tvx
