// The options file reader on any bytes, and the screens drawn in the colours it gives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/menu_bar.h"
#include "app/program.h"
#include "dialogs/logo_box.h"
#include "fuzz/fuzz_input.h"
#include "screen/video_setup.h"
#include "store/config_file.h"
#include "support/test_support.h"

using namespace tvx;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    test::TempDir dir;
    // The explicit size keeps zero bytes of the input in the file instead of ending it at the
    // first.
    dir.write(ConfigFileName, std::string(reinterpret_cast<const char *>(data), size));
    test::fresh_program();
    // A file the reader turns down is a valid outcome: the checks and the drawing are skipped, and
    // the run still returns 0.
    if (load_config() == ConfigResult::Done) {
        check(Config->NoteSize >= 1 && Config->NoteSize <= MaxNoteSize);
        for (auto pair : ColourPairs) {
            const ColourPair &c = Config->*pair;
            check(c.foreground >= 0 && c.foreground <= 15 && c.background >= 0 &&
                  c.background <= 15);
        }
        video_setup();
        logo_box();
        draw_main_screen();
    }
    // Runs after a failed load too, and before dir goes out of scope.
    close_directory_files();
    return 0;
}
