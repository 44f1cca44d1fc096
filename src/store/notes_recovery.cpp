#include "store/notes_recovery.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/memory.h"
#include "platform/state/recovery.h"
#include "store/directory_state.h"
#include "store/note_text.h"
#include "store/notes_db.h"

namespace tvx {

namespace {

std::string Report;

} // namespace

int keep_unsaved_notes() {
    std::size_t size = 0, records = 0;
    std::uint8_t *bytes = notes_file_bytes(1, size, records);
    std::string path;
    int result = bytes ? recovery_write(Directory.CurrentPath, bytes, size, path) : 1;
    mem_free(bytes);
    // The names as --list writes them: a directory's name can hold anything.
    if (!Report.empty()) Report += "\n";
    Report += "the notes of " + escape_name(Directory.CurrentPath) + " could not be saved there; ";
    if (result == 0)
        Report += "they are in " + escape_name(path);
    else
        Report += "nor could they be written to a recovery file" +
                  (path.empty() ? std::string() : " in " + escape_name(path)) + ": they are lost";
    return result;
}

int keep_notes_apart(const std::uint8_t *bytes, std::size_t size, const char *what) {
    std::string path;
    if (recovery_write(Directory.CurrentPath, bytes, size, path) != 0) return 1;
    // Names as --list writes them: a control byte in a directory's name reaches no terminal.
    if (!Report.empty()) Report += "\n";
    Report += std::string(NotesFileName) + " of " + escape_name(Directory.CurrentPath) +
              " was changed by another program; " + what + " in " + escape_name(path);
    return 0;
}

const char *unsaved_notes_report() {
    return Report.c_str();
}

void notes_recovery_reset() {
    Report.clear();
}

} // namespace tvx
