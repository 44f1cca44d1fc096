#pragma once
// One note read without a whole load (--note FILE): the directory's names alone (no file
// examined, no comment read) and its database, streamed. Only where that gives what a whole load
// would show and say: the file has a note of its own by name, and the index of notes that follow
// their files holds the directory as it is, so that no note follows at a load and nothing is
// recorded. Anything else is the whole load's to answer.
#include <string>

#include "store/notes_db.h"

namespace tvx {

enum class OneNote {
    Found,     // note holds the file's note (NoteSize bytes), as a load's table would
    WholeLoad, // this needs the whole load: nothing was said or written
};
// The note of the file of host name base in the current directory. Loads the options (the
// whole load reads them again), opens the database read only and leaves the listing of names
// as the current one. for_set: also only where save_one_note can follow (the directory's lock
// taken at once, the table sorted by whole names, the database's noted records in its order,
// no file without a note that has a comment a load would take).
OneNote read_one_note(const std::string &base, std::string &note, bool for_set = false);
// After read_one_note(..., true) found the note: the database replaced (a new file, flushed,
// renamed in) by the bytes a compacting save of the whole load's table would write, with the
// file's note now note (NoteSize bytes, not blank), and the index of following told, as that
// save tells it. WholeLoad: nothing written (the directory or the file changed since, or
// someone writes it): the whole load's to do. Failed: the replace failed, outcome says why.
enum class OneNoteSave { Saved, WholeLoad, Failed };
OneNoteSave save_one_note(const std::string &note, SaveOutcome &outcome);

} // namespace tvx
