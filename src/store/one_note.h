#pragma once
// One note read without a whole load (--note FILE): the directory's names alone (no file
// examined, no comment read) and its database, streamed. Only where that gives what a whole load
// would show and say: the file has a note of its own by name, and the index of notes that follow
// their files holds the directory as it is, so that no note follows at a load and nothing is
// recorded. Anything else is the whole load's to answer.
#include <string>

namespace tvx {

enum class OneNote {
    Found,     // note holds the file's note (NoteSize bytes), as a load's table would
    WholeLoad, // this needs the whole load: nothing was said or written
};
// The note of the file of host name base in the current directory. Loads the options (the
// whole load reads them again), opens the database read only and leaves the listing of names
// as the current one.
OneNote read_one_note(const std::string &base, std::string &note);

} // namespace tvx
