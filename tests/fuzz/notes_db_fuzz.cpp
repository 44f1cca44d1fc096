// The notes database reader on any bytes: the header, then the notes matched onto a directory
// of a few files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/program.h"
#include "fuzz/fuzz_input.h"
#include "platform/terminal/video.h"
#include "screen/video_setup.h"
#include "store/config_file.h"
#include "store/file_table.h"
#include "store/notes_db.h"
#include "support/test_support.h"

using namespace tvx;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    test::TempDir dir; // a fresh one each time: the reader may keep a damaged file aside
    for (const char *name : {"alpha.txt", "beta.doc", "README", "\303\234n\303\257c.txt"})
        dir.write(name, "x");
    dir.write_settled(NotesFileName, std::string(reinterpret_cast<const char *>(data), size));
    test::fresh_program(); // no keys: a message box is answered at once
    if (load_config() != ConfigResult::Done) return 0;
    video_setup();
    Files.NoteSize = Config->NoteSize;
    open_notes_db();
    check(Files.NoteSize >= 1 && Files.NoteSize <= MaxNoteSize);
    if (load_file_table() == TableLoad::Loaded) {
        check(Files.EntryCount >= 4);
        match_notes();
    }
    release_file_table();
    close_directory_files();
    return 0;
}
