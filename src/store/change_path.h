#pragma once
// Change Path's part of the model: the listed directory left (its notes saved first), the typed
// one made current, and its own options taken (commands/change_path.cpp asks and shows).
#include "store/config_file.h"

namespace tvx {

enum class PathChange {
    Changed,  // the typed directory is current: CurrentPath its absolute path
    Same,     // it is the listed one
    Invalid,  // it could not be entered (a critical error may have been raised on the way)
    Unlisted, // it may be entered but not listed (cause: the errno); the listed one stays
};
struct PathChangeOutcome {
    PathChange result = PathChange::Changed;
    int cause = 0;
};

// The database closed and the table released: the directory is left.
void leave_directory();
// Makes the path typed in the field (code page 437) the current directory.
PathChangeOutcome change_directory(const char *typed);
// A directory with an options file of its own brings its whole ConfigBlock: true when it has
// one, read tells whether its block could be had (else the block in force stays).
bool take_directory_options(ConfigResult &read);
// There are no drives: drive C stays. 1 when a critical error was pending (it is reset).
int select_drive();

} // namespace tvx
