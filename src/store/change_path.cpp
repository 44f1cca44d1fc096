#include "store/change_path.h"

#include <string>

#include "platform/base/critical.h"
#include "platform/fs/dosfs.h"
#include "store/directory_state.h"
#include "store/file_table.h"
#include "store/path_text.h"

namespace tvx {

void leave_directory() {
    if (Directory.NotesHandle > 0) dos_close(Directory.NotesHandle);
    Directory.NotesHandle = -1;
    release_file_table();
}

// The path is looked up as it was typed: only where it resolves tells whether it is the
// directory listed, since "Foo" beside "foo" is another directory.
PathChangeOutcome change_directory(const char *typed) {
    if (dos_change_directory(field_to_path(typed)) != 0) return {PathChange::Invalid};
    // A directory that may be entered but not listed is refused like a missing one: its files,
    // and so its notes, are unknown.
    if (int cause = dos_check_listing()) {
        dos_set_current_directory(Directory.CurrentPath);
        return {PathChange::Unlisted, cause};
    }
    std::string now;
    if (dos_get_current_directory(now) != 0 || now == Directory.CurrentPath)
        return {PathChange::Same};
    select_drive();
    Directory.CurrentPath = now;
    return {PathChange::Changed};
}

bool take_directory_options(ConfigResult &read) {
    int handle = open_config_file();
    if (handle <= 0) return false;
    if (Directory.ConfigHandle > 0) dos_close(Directory.ConfigHandle);
    Directory.ConfigHandle = handle;
    read = read_config();
    return true;
}

int select_drive() {
    if (CriticalErrorFlag != 'Y') return 0;
    CriticalErrorFlag = 'N';
    return 1;
}

} // namespace tvx
