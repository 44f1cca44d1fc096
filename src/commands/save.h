#pragma once
// File: Save (F2): the notes of the listed directory written as they stand.
#include <functional>

#include "commands/reaction.h"
#include "store/notes_db.h"

namespace tvx {

Reaction save_command();
// The save of the listed directory as the commands make it (compact 1: only records with a
// note): a clash with the file changed on disk asked about ("1016 - Notes File Changed on Disk :
// Merge ?"), the file looked at again after every answer, whatever went wrong said in a box.
// True when saved; reaction asks for the list when the merge brought notes of the file into
// the table.
bool save_notes_asking(int compact, Reaction &reaction);
// A save (save_notes, or another store call that saves) made again while another program is
// writing the notes file, for up to WriterWaitMs (store/disk_look.h), with " Waiting " in the
// status box on the full screen. Then nothing is written over it: this side's notes go to a
// recovery file (keep_notes_apart_now). A termination signal ends the wait at once when
// signal_ends_wait, and the outcome stays BeingWritten: the termination save waits again.
SaveOutcome save_waiting(const std::function<SaveOutcome()> &save, bool signal_ends_wait);
// save_notes so, nobody asked about a clash (the file's text stays): the termination save and
// the script modes.
SaveOutcome save_notes_waiting(int compact, bool signal_ends_wait = false);

} // namespace tvx
