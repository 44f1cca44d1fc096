// Delete Selected File through whole sessions: the answers, the record that stays with its note,
// and the deletes that fail.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/memory.h"
#include "support/host_faults.h"
#include "support/real_component.h"
#include "support/screen_picture.h"
#include "utilities/utilities_fixture.h"

namespace tvx::test {
namespace {

using namespace keys;

// Drives Delete Selected File from a scripted list of keys and checks the screen kept after each
// key, along with what is left on disk. SetUp gives every test two files and a notes database, and
// the list opens on alpha.txt, so choosing the item without moving acts on that file. A test notes
// s.at() while building its script and later uses the number as an index into the session's
// screens. Tests that must change something in mid-session pass run_session a function that
// compares the key number with such an index.
struct DeleteSession : UtilitySession {
    void SetUp() override {
        dir.write("alpha.txt", "a");
        dir.write("beta.doc", "bb");
        // The database holds a record for alpha.txt alone, under its blank-padded name of 8 + 1 +
        // 3 = 12 characters; beta.doc is listed without one.
        dir.write("TAMRO###.DB", DbHeader + db_record("ALPHA   .TXT", "first note"));
    }
    static long count(const std::vector<int> &beeps, int frequency) {
        return std::count(beeps.begin(), beeps.end(), frequency);
    }
};

TEST_F(DeleteSession, AnswersAndWhatTheyLeave) {
    struct Case {
        std::vector<std::string> answer;
        bool deleted;
        // Beeps add up over the session: x, F2, y gives one for the box and one each for x and F2,
        // so 3.
        long beeps; // at 700 Hz: as the box opens, then after every other key
    };
    const Case cases[] = {
        {{"y"}, true, 1},  {{"Y"}, true, 1},          {{"n"}, false, 1},
        {{Esc}, false, 1}, {{"x", F2, "y"}, true, 3}, {{"q", "N"}, false, 2},
    };
    for (const Case &c : cases) {
        // The last key and the number of keys name the case: "y1" for a plain y, "y3" for x, F2,
        // y.
        SCOPED_TRACE(c.answer.back() + std::to_string(c.answer.size()));
        // An earlier case may have deleted the file and changed its record, so both are written
        // afresh.
        dir.write("alpha.txt", "a");
        dir.write("TAMRO###.DB", DbHeader + db_record("ALPHA   .TXT", "first note"));
        Script s;
        s.choose(UtilitiesMenu, DeleteItem);
        std::size_t box = s.at();
        s.then(c.answer);
        std::size_t after = s.at();
        SessionResult r = run_session(s.then("x").keys);
        ASSERT_GT(r.screens.size(), after);
        // clang-format off
        EXPECT_TRUE(screen_shows(r.screens[box], {20, 6, 50, 13}, {
            "╔════════ Delete File ════════╗",
            "║                             ║",
            "║     OK to Delete File ?     ║",
            "║        ALPHA   .TXT         ║",
            "║                             ║",
            "║  Y to Confirm , N to Cancel ║",
            "║                             ║",
            "╚═════════════════════════════╝",
        }));
        // clang-format on
        EXPECT_EQ(count(r.screens[after].beeps, 700), c.beeps);
        EXPECT_EQ(dir.exists("alpha.txt"), !c.deleted);
        // The record and its note stay; only the name changes. Every answer closes the
        // pull-down.
        const ScreenSnapshot &a = r.screens[after];
        // "< Deleted >" is 11 characters; the blank after it fills the 12 of the name column.
        EXPECT_EQ(a.text(2, 3, 12), c.deleted ? "< Deleted > " : "ALPHA   .TXT");
        EXPECT_EQ(a.text(17, 3, 10), "first note");
        EXPECT_EQ(a.text(2, 4, 12), "BETA    .DOC");
        EXPECT_EQ(footer_on(a), "Esc-Edit");
    }
}

TEST_F(DeleteSession, ADeletedRecordIsNotDeletedAgainAndThePulldownStaysOpen) {
    Script s;
    s.choose(UtilitiesMenu, DeleteItem).then("y").then(Esc).choose(UtilitiesMenu, DeleteItem);
    std::size_t message = s.at();
    s.then("x");
    std::size_t after = s.at();
    SessionResult r = run_session(s.then(Esc).keys);
    ASSERT_GT(r.screens.size(), after);
    EXPECT_EQ(message_on(r.screens[message]), "4020 - File has already been Deleted !");
    EXPECT_EQ(footer_on(r.screens[after]), "Esc-Exit");
    EXPECT_FALSE(r.screens[after].cursor_visible);
    // The one beep belongs to the first delete's box; the second attempt opened none.
    EXPECT_EQ(count(r.screens[after].beeps, 700), 1);
}

TEST_F(DeleteSession, AFailedDeleteKeepsTheFileAndTheRecordAndSaysSo) {
    struct Case {
        const char *what;
        // Makes the delete fail; returns 0 when the obstacle is in place.
        int (*prepare)(const TempDir &);
    };
    const Case cases[] = {
        {"read-only by its mode",
         [](const TempDir &d) { return chmod(d.sub("alpha.txt").c_str(), 0444); }},
        {"read-only by its extended attribute",
         [](const TempDir &d) {
             // The length 3 covers "0x1" without its terminating zero.
             return setxattr(d.sub("alpha.txt").c_str(), "user.DOSATTRIB", "0x1", 3, 0);
         }},
        {"removed meanwhile", [](const TempDir &d) { return unlink(d.sub("alpha.txt").c_str()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (setxattr(dir.sub("alpha.txt").c_str(), "user.DOSATTRIB", "0x0", 3, 0) != 0 &&
            std::string(c.what).find("extended") != std::string::npos)
            continue; // no extended attributes here
        dir.write("alpha.txt", "a");
        chmod(dir.sub("alpha.txt").c_str(), 0644);
        dir.write("TAMRO###.DB", DbHeader + db_record("ALPHA   .TXT", "first note"));
        // Removes the value set at the top of the loop, so that only prepare decides what stands
        // in the way. The result is ignored, as there may be nothing to remove.
        removexattr(dir.sub("alpha.txt").c_str(), "user.DOSATTRIB");
        Script s;
        s.choose(UtilitiesMenu, DeleteItem);
        std::size_t box = s.at();
        s.then("y");
        std::size_t message = s.at();
        s.then("x");
        std::size_t after = s.at();
        SessionResult r =
            run_session(s.then("x").keys, [&](std::size_t key, const ScreenSnapshot &) {
                // Runs with the box already on the screen and "y" still to come, so the file was
                // in order when the item was chosen and the delete itself meets the obstacle.
                if (key == box) {
                    EXPECT_EQ(c.prepare(dir), 0);
                }
            });
        ASSERT_GT(r.screens.size(), after);
        EXPECT_EQ(message_on(r.screens[message]), "4024 - Unable to Delete This File !");
        // The box starts at column 20, row 6; its question lies 6 columns in and 2 rows down,
        // hence 26 and 8, and is 19 characters long.
        EXPECT_EQ(r.screens[message].text(26, 8, 19), "OK to Delete File ?"); // over the box
        EXPECT_EQ(r.screens[after].text(2, 3, 12), "ALPHA   .TXT");
        EXPECT_EQ(r.screens[after].text(17, 3, 10), "first note");
        EXPECT_EQ(footer_on(r.screens[after]), "Esc-Edit");
        // In the last case prepare itself removed the file, so there is nothing to read.
        if (std::string(c.what) != "removed meanwhile") {
            EXPECT_EQ(dir.read("alpha.txt"), "a");
        }
    }
}

TEST_F(DeleteSession, AFileTheUserMayNotRemoveStaysListed) {
    REQUIRE_ROOT("deletes as another user, in a sticky directory of root's");
    // A sticky directory: others may add files (the notes database) but not remove root's.
    ASSERT_EQ(chmod(dir.path.c_str(), 01777), 0);
    ASSERT_EQ(unlink(dir.sub("TAMRO###.DB").c_str()), 0); // no notes: nothing to save
    Script s;
    s.choose(UtilitiesMenu, DeleteItem).then("y");
    std::size_t message = s.at();
    s.then({"x", Esc});
    std::vector<std::string> keys = s.keys;
    // Each failed check returns its own number: 2 for a session that ended before the message, 3
    // for another message, 4 for a changed name in the list.
    int result = as_unprivileged([&] {
        SessionResult r = run_session(keys);
        if (r.screens.size() <= message) return 2;
        if (message_on(r.screens[message]) != "4024 - Unable to Delete This File !") return 3;
        return r.screens[message + 1].text(2, 3, 12) == "ALPHA   .TXT" ? 0 : 4;
    });
    if (result == 99) GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(dir.exists("alpha.txt"));
}

TEST_F(DeleteSession, NoMemoryForTheBoxDeletesNothing) {
    Script s;
    s.choose(UtilitiesMenu, DeleteItem);
    // The index of the last key that choose added, the one that picks the item. Failing memory
    // from there on lets the menus open normally and leaves the box without any.
    std::size_t enter = s.at() - 1;
    std::size_t message = s.at();
    s.then("x");
    std::size_t after = s.at();
    SessionResult r = run_session(s.then(Esc).keys, [&](std::size_t key, const ScreenSnapshot &) {
        if (key == enter) mem_fail_after(0);
    });
    ASSERT_GT(r.screens.size(), after);
    EXPECT_EQ(message_on(r.screens[message]), "0020 - Not Enough Memory for this Function !");
    EXPECT_TRUE(dir.exists("alpha.txt"));
    // Unlike an answer in the box, this failure leaves the pull-down open.
    EXPECT_EQ(footer_on(r.screens[after]), "Esc-Exit");
}

} // namespace
} // namespace tvx::test
