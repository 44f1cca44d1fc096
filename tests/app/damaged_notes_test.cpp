// Whole sessions on a notes database that could not be read in full: before a save replaces or
// removes it, it is kept under a numbered name beside it, and the user is told once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

using namespace keys;

const std::string Kept = "1013 - Damaged Notes File Kept as TAMRO###.001 !";

struct DamagedNotes : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        dir.write("alpha.txt", "a");
        dir.write("beta.doc", "bb");
    }
};

TEST_F(DamagedNotes, KeptAsideBeforeTheFirstSaveAndToldOnce) {
    struct Case {
        const char *what;
        std::string db;
        std::vector<std::string> keys;
        std::string saved; // the database at the end ("" none)
        bool kept;
    };
    const std::string torn =
        Header + note_record(Alpha, "kept") + note_record(Beta, "torn").substr(0, 20);
    const std::string no_size = std::string("\0\x01", 2) + note_record(Alpha, "lost");
    const std::string sound = Header + note_record(Alpha, "fine");
    const Case cases[] = {
        // The whole records before the tear are shown and saved; the short one too.
        {"ends inside a record",
         torn,
         {"X", F2, "z", F2},
         Header + note_record(Alpha, "Xept") + note_record(Beta, "torn"),
         true},
        {"note size 0",
         no_size,
         {"X", F2, "z", Down, "Y", F2},
         Header + note_record(Alpha, "X") + note_record(Beta, " Y"),
         true},
        // Nothing typed: the hang-up's compacting save would have deleted it.
        {"note size 0, nothing to save", no_size, {Home}, "", true},
        {"a sound database", sound, {"X", F2}, Header + note_record(Alpha, "Xine"), false},
    };
    for (const Case &c : cases) {
        for (const char *f : {"TAMRO###.DB", "TAMRO###.001", "TAMRO###.002"})
            unlink(dir.sub(f).c_str());
        dir.write("TAMRO###.DB", c.db);
        SessionResult r = run_session(c.keys);
        EXPECT_EQ(r.status, 0) << c.what;
        if (c.saved.empty()) {
            EXPECT_FALSE(dir.exists("TAMRO###.DB")) << c.what;
        } else {
            EXPECT_EQ(dir.read("TAMRO###.DB"), c.saved) << c.what;
        }
        EXPECT_EQ(dir.exists("TAMRO###.001"), c.kept) << c.what;
        if (c.kept) {
            EXPECT_EQ(dir.read("TAMRO###.001"), c.db) << c.what;
        }
        EXPECT_FALSE(dir.exists("TAMRO###.002")) << c.what; // kept once, not at every save
        if (c.keys.size() > 1) {
            EXPECT_EQ(times_shown(r, Kept), c.kept ? 1 : 0) << c.what;
            if (c.kept) {
                EXPECT_EQ(message_box_text(r.screens[2]), Kept) << c.what;
            }
        }
    }
}

} // namespace
} // namespace tvx::test
