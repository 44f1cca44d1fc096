#pragma once
// File: Save (F2): the notes of the listed directory written as they stand.
#include "commands/reaction.h"

namespace tvx {

Reaction save_command();
// The save of the listed directory as the commands make it (compact 1: only records with a
// note): a clash with the file changed on disk asked about ("1016 - Notes File Changed on Disk :
// Merge ?"), whatever went wrong said in a box. True when saved; reaction asks for the list
// when the merge brought notes of the file into the table.
bool save_notes_asking(int compact, Reaction &reaction);

} // namespace tvx
