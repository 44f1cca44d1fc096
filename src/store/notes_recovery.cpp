#include "store/notes_recovery.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/memory.h"
#include "platform/state/recovery.h"
#include "store/directory_state.h"
#include "store/note_text.h"
#include "store/notes_db.h"
#include "store/notes_merge.h"

namespace tvx {

namespace {

std::string Report;
// Notes kept apart that no save can bring into their database any more: this side's text of a
// clash the file's text replaced, the notes of a save that failed, a table loaded over.
bool Lost = false;
// The directory of a table kept apart as it stands ("" none): a later save of it writes them.
std::string Waiting;

// The last recovery file written this run for a directory, and a digest of its bytes.
struct LastKept {
    std::string directory, path;
    NotesDigest bytes;
};
std::vector<LastKept> Kept;

LastKept *last_kept(const std::string &directory) {
    for (LastKept &k : Kept)
        if (k.directory == directory) return &k;
    return nullptr;
}

void add_line(const std::string &line) {
    if (!Report.empty()) Report += "\n";
    Report += line;
}

// 0 and the path of a recovery file holding the bytes: the last one of the directory when it
// holds them already (reused: true), else a new one. 1 not written.
int write_once(const std::uint8_t *bytes, std::size_t size, std::string &path, bool &reused) {
    NotesDigest digest;
    digest.add(bytes, size);
    LastKept *last = last_kept(Directory.CurrentPath);
    reused = last && last->bytes == digest;
    if (reused) {
        path = last->path;
        return 0;
    }
    if (recovery_write(Directory.CurrentPath, bytes, size, path) != 0) return 1;
    if (!last) {
        Kept.push_back({Directory.CurrentPath, "", {}});
        last = &Kept.back();
    }
    last->path = path;
    last->bytes = digest;
    return 0;
}

} // namespace

int keep_unsaved_notes() {
    std::size_t size = 0, records = 0;
    std::uint8_t *bytes = notes_file_bytes(1, size, records);
    std::string path;
    bool reused = false;
    int result = bytes ? write_once(bytes, size, path, reused) : 1;
    mem_free(bytes);
    Lost = true;
    if (reused) return 0; // said already, with the file that holds them
    // The names as --list writes them: a directory's name can hold anything.
    std::string line =
        "the notes of " + escape_name(Directory.CurrentPath) + " could not be saved there; ";
    if (result == 0)
        line += "they are in " + escape_name(path);
    else
        line += "nor could they be written to a recovery file" +
                (path.empty() ? std::string() : " in " + escape_name(path)) + ": they are lost";
    add_line(line);
    return result;
}

int keep_notes_apart(const std::uint8_t *bytes, std::size_t size, KeptBecause why,
                     std::string &path) {
    bool reused = false;
    if (write_once(bytes, size, path, reused) != 0) return 1;
    if (why == KeptBecause::Clashes) {
        Lost = true;
    } else {
        if (!Waiting.empty() && Waiting != Directory.CurrentPath) Lost = true;
        Waiting = Directory.CurrentPath;
    }
    if (reused) return 0;
    // Names as --list writes them: a control byte in a directory's name reaches no terminal.
    const std::string db = std::string(NotesFileName) + " of " + escape_name(Directory.CurrentPath);
    const std::string in = escape_name(path);
    switch (why) {
    case KeptBecause::Changed:
        add_line(db + " was changed by another program; this program's notes are kept in " + in);
        break;
    case KeptBecause::Clashes:
        add_line(db +
                 " was changed by another program; this program's notes that clash with it "
                 "are kept in " +
                 in);
        break;
    case KeptBecause::BeingWritten:
        add_line(db + " was being written by another program; this program's notes are kept in " +
                 in);
        break;
    case KeptBecause::InUse:
        add_line("the notes of " + escape_name(Directory.CurrentPath) +
                 " are in use by another TAMROVEX; they are in " + in);
        break;
    }
    return 0;
}

int keep_table_apart(KeptBecause why, std::string &path) {
    std::size_t size = 0, records = 0;
    std::uint8_t *bytes = notes_file_bytes(1, size, records);
    if (!bytes) return 1;
    int r = keep_notes_apart(bytes, size, why, path);
    mem_free(bytes);
    return r;
}

const char *unsaved_notes_report() {
    return Report.c_str();
}

void notes_table_saved() {
    if (Waiting == Directory.CurrentPath) Waiting.clear();
}

void notes_table_replaced() {
    if (!Waiting.empty()) Lost = true;
    Waiting.clear();
}

bool notes_only_kept_apart() {
    return Lost || !Waiting.empty();
}

void notes_recovery_reset() {
    Report.clear();
    Kept.clear();
    Lost = false;
    Waiting.clear();
}

} // namespace tvx
