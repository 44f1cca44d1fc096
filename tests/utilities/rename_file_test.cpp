// Rename Selected File through whole sessions: the record keeps its note under the new name, and
// no rename ever replaces another file. Every test runs with the kernel's no-replace rename and
// again with the link-and-unlink rename that stands in for it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/memory.h"
#include "platform/fs/dos_copy.h"
#include "support/host_faults.h"
#include "support/screen_picture.h"
#include "utilities/utilities_fixture.h"

namespace tvx::test {
namespace {

using namespace keys;
using namespace std::string_literals;

// Runs whole sessions that choose Rename, type a target and then compare captured screens, file
// bytes and the notes database. The shared setup provides files and directories whose names can
// collide with a target, and rename() returns one session's screens together with the key indices
// worth looking at. The test parameter selects the way of renaming before the first key is
// handled. Loops over successful renames must write alpha.txt and the database again each round,
// because a rename uses both up.
struct RenameSession : UtilitySession, ::testing::WithParamInterface<bool> {
    void SetUp() override {
        dir.write("alpha.txt", "alpha bytes");
        dir.write("beta.doc", "bb");
        dir.write("README", "r");
        dir.write("Long File Name.txt", "long"); // listed as LO7JQ0~4.TXT
        dir.mkdir("DIR.TXT");
        dir.mkdir("sub");
        write_notes();
    }
    // Separate from SetUp so that a loop can restore both records between sessions. Notes must
    // stay within 16 characters, since db_record subtracts their length from 16 to get the
    // padding.
    void write_notes() {
        dir.write("TAMRO###.DB", DbHeader + db_record("ALPHA   .TXT", "alpha note") +
                                     db_record("BETA    .DOC", "beta note"));
    }
    // Screen i is the one standing before key i is read. For "zed.txt" on the first file, opening
    // the box takes keys 0 to 4, so box is 5; the seven letters and Enter follow, answer is 13
    // (the "x") and after is 14 (the last Esc).
    struct Rename {
        SessionResult r;
        std::size_t box, answer, after;
        const ScreenSnapshot &at(std::size_t i) const { return r.screens.at(i); }
    };
    // The Rename box on the first file (ALPHA.TXT), typed and Enter, a key, Esc.
    Rename rename(const std::string &typed, std::size_t select = 0) {
        Rename n;
        Script s;
        for (std::size_t i = 0; i < select; ++i)
            s.then(Down);
        s.choose(UtilitiesMenu, RenameItem);
        n.box = s.at();
        s.type(typed).then(Enter);
        n.answer = s.at();
        s.then("x");
        n.after = s.at();
        // Set at key 0 for both parameter values, so a session does not depend on the choice an
        // earlier one made.
        n.r = run_session(s.then(Esc).keys, [&](std::size_t key, const ScreenSnapshot &) {
            if (key == 0) dos_copy_use_fallbacks(GetParam());
        });
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_GT(n.r.screens.size(), n.after);
        return n;
    }
};

TEST_P(RenameSession, TheRecordKeepsItsNoteUnderTheNewNameAndTheListIsSortedAgain) {
    // The picture below is taken at answer - 1, before Enter is read, while the box still shows
    // the full typed name.
    Rename n = rename("zed.txt");
    // clang-format off
    EXPECT_TRUE(screen_shows(n.at(n.answer - 1), {20, 6, 50, 13}, {
        "╔═════════ Rename File ═══════╗",
        "║                             ║",
        "║  Old Name :  ALPHA   .TXT   ║",
        "║                             ║",
        "║  New Name :  zed.txt        ║",
        "║                             ║",
        "║     Enter New File Name     ║",
        "╚═════════════════════════════╝",
    }));
    // clang-format on
    const ScreenSnapshot &a = n.at(n.answer);
    // The five files fill rows 3 to 7 in name order: BETA moves up to the first row and ZED goes
    // to the last.
    EXPECT_EQ(a.text(2, 3, 12), "BETA    .DOC");
    EXPECT_EQ(a.text(2, 7, 12), "ZED     .TXT");
    EXPECT_EQ(trim_right(a.text(17, 7, 16)), "alpha note");
    EXPECT_EQ(footer_on(a), "Esc-Edit");
    EXPECT_EQ(dir.read("ZED.TXT"), "alpha bytes");
    EXPECT_FALSE(dir.exists("alpha.txt"));
    EXPECT_NE(dir.read("TAMRO###.DB").find(db_record("ZED     .TXT", "alpha note")),
              std::string::npos);
}

// The file's lines in descript.ion go with it, by its name and by its DOS name, the rest of
// each line byte for byte: a later file of the old name takes none of them.
TEST_P(RenameSession, TheLinesOfDescriptIonGoWithTheFile) {
    const std::string before = "\xEF\xBB\xBF"
                               "alpha.txt\tfrom the file manager\x04\xFF\r\n"
                               "beta.doc beta\r\nALPHA.TXT  dos line\r\n";
    dir.write("descript.ion", before);
    rename("zed.txt");
    EXPECT_EQ(dir.read("descript.ion"), "\xEF\xBB\xBF"
                                        "ZED.TXT\tfrom the file manager\x04\xFF\r\n"
                                        "beta.doc beta\r\nZED.TXT  dos line\r\n");
}

TEST_P(RenameSession, ANameThatIsTakenInAnyCaseOrInvalidChangesNothing) {
    // The first six are taken: three spellings of beta.doc, README in lower case, the listed name
    // of the long-named file, and a directory. The others are refused for their form, a device
    // name, a missing directory or an empty file name.
    const char *cases[] = {
        "beta.doc", "BETA.DOC", "Beta.Doc", "readme",      "lo7jq0~4.txt", "dir.txt",
        "a+b.txt",  "nul",      "a.b.c",    "nodir/x.txt", "sub/",
    };
    for (const char *typed : cases) {
        SCOPED_TRACE(typed);
        write_notes();
        Rename n = rename(typed);
        EXPECT_EQ(message_on(n.at(n.answer)), "4023 - Invalid File Name Specified !");
        // The "x" only dismisses the message; the pull-down is still open behind it.
        EXPECT_EQ(footer_on(n.at(n.after)), "Esc-Exit");
        EXPECT_EQ(n.at(n.after).text(2, 3, 12), "ALPHA   .TXT");
        EXPECT_EQ(dir.read("alpha.txt"), "alpha bytes");
        EXPECT_EQ(dir.read("beta.doc"), "bb");
        EXPECT_EQ(dir.read("README"), "r");
        EXPECT_EQ(dir.read("Long File Name.txt"), "long");
        // Comparing the whole directory also catches a stray link or leftover file that the
        // separate reads above would miss.
        EXPECT_EQ(names(),
                  (std::vector<std::string>{"DIR.TXT", "Long File Name.txt", "README",
                                            "TAMRO###.DB", "alpha.txt", "beta.doc", "sub"}));
    }
}

TEST_P(RenameSession, ANewCaseADirectoryAndAReadOnlyFile) {
    struct Case {
        const char *typed;
        const char *file; // the file's name afterwards
        std::string field;
    };
    const Case cases[] = {
        {"Alpha.txt", "ALPHA.TXT", "ALPHA   .TXT"}, // the file's own name in another case
        {"sub/x.txt", "sub/X.TXT", "X       .TXT"},
        {"ab.x", "AB.X", "AB      .X\0\0"s},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.typed);
        dir.write("alpha.txt", "alpha bytes");
        ASSERT_EQ(chmod(dir.sub("alpha.txt").c_str(), 0444), 0); // renamed all the same, as on DOS
        write_notes();
        Rename n = rename(k.typed);
        EXPECT_EQ(message_on(n.at(n.answer)), "");
        EXPECT_EQ(dir.read(k.file), "alpha bytes");
        EXPECT_EQ(mode(k.file), 0444u);
        // In another directory the note is in that directory's database, and the file's row
        // here reads as a deleted one's, its note kept as Delete keeps it.
        bool elsewhere = std::string(k.file).find('/') != std::string::npos;
        bool found = false;
        for (int row = 3; row <= 21; ++row)
            if (n.at(n.answer).text(2, row, 12) == (elsewhere ? "< Deleted > " : k.field))
                found = trim_right(n.at(n.answer).text(17, row, 16)) == "alpha note";
        EXPECT_TRUE(found);
        if (elsewhere) {
            EXPECT_EQ(dir.read("sub/TAMRO###.DB"), DbHeader + db_record(k.field, "alpha note"));
            unlink(dir.sub("sub/TAMRO###.DB").c_str());
        }
        chmod(dir.sub(k.file).c_str(), 0644);
        unlink(dir.sub(k.file).c_str());
    }
}

// A file renamed into another directory leaves its row as a deleted one, note and all; the table
// is sorted again and the cursor stands on the first file that is there, so that a Copy straight
// after copies it. A database there that cannot take the note says where the note waits.
TEST_P(RenameSession, ARenameAwayLeavesADeletedRowAndTheListSortedAgain) {
    for (bool read_only : {false, true}) {
        SCOPED_TRACE(read_only ? "a read-only database there" : "a database there");
        dir.write("alpha.txt", "alpha bytes");
        write_notes();
        const std::string there = DbHeader + db_record("OTHER   .TXT", "other note");
        dir.write("sub/TAMRO###.DB", there);
        ASSERT_EQ(chmod(dir.sub("sub/TAMRO###.DB").c_str(), read_only ? 0444 : 0644), 0);
        Script s;
        // BETA.DOC, the second record, is renamed away.
        s.then(Down).choose(UtilitiesMenu, RenameItem).type("sub/beta.doc").then(Enter);
        const std::size_t answer = s.at();
        if (read_only) s.then("x");
        const std::size_t after = s.at();
        s.then(Esc).choose(UtilitiesMenu, CopyItem);
        const std::size_t copy_box = s.at();
        s.then({Esc, Esc, Esc});
        SessionResult r = run_session(s.keys, [&](std::size_t key, const ScreenSnapshot &) {
            if (key == 0) dos_copy_use_fallbacks(GetParam());
        });
        ASSERT_GT(r.screens.size(), copy_box);
        EXPECT_EQ(message_on(r.screens[answer]),
                  read_only ? "1018 - Note Kept in Lost Notes (--lost) Until the Next Load There !"
                            : "");
        const ScreenSnapshot &a = r.screens[after];
        const std::vector<std::pair<std::string, std::string>> rows = {
            {"< Deleted > ", "beta note"}, {"ALPHA   .TXT", "alpha note"}, {"LO7JQ0~4.TXT", ""}};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(a.text(2, 3 + static_cast<int>(i), 12), rows[i].first);
            EXPECT_EQ(trim_right(a.text(17, 3 + static_cast<int>(i), 16)), rows[i].second);
        }
        EXPECT_EQ(footer_on(a), "Esc-Edit");
        EXPECT_EQ(a.cursor_row, 4); // on ALPHA.TXT, the first file listed
        EXPECT_EQ(message_on(r.screens[copy_box]), "");
        EXPECT_EQ(r.screens[copy_box].text(35, 8, 12), "ALPHA   .TXT");
        EXPECT_EQ(dir.read("sub/BETA.DOC"), "bb");
        if (read_only) {
            EXPECT_EQ(dir.read("sub/TAMRO###.DB"), there);
        } else {
            EXPECT_EQ(dir.read("sub/TAMRO###.DB"), there + db_record("BETA    .DOC", "beta note"));
        }
        chmod(dir.sub("sub/TAMRO###.DB").c_str(), 0644);
        unlink(dir.sub("sub/BETA.DOC").c_str());
        unlink(dir.sub("sub/TAMRO###.DB").c_str());
        dir.write("beta.doc", "bb");
    }
}

// The directory of a typed name is the one of its letters as typed, else of any letter case;
// "~" is the home directory.
TEST_P(RenameSession, ATypedTargetGoesWhereItSays) {
    // SetUp already made "sub", so two directories now differ only in case and the typed letters
    // must decide between them.
    dir.mkdir("Sub");
    dir.mkdir("home");
    ScopedEnv home("HOME", dir.sub("home").c_str());
    const std::pair<const char *, const char *> cases[] = {
        {"sub/x.txt", "sub/X.TXT"},
        {"Sub\\y.txt", "Sub/Y.TXT"},
        {"~/z.txt", "home/Z.TXT"},
    };
    for (const auto &[typed, file] : cases) {
        SCOPED_TRACE(typed);
        dir.write("alpha.txt", "alpha bytes");
        write_notes();
        Rename n = rename(typed);
        EXPECT_EQ(message_on(n.at(n.answer)), "");
        EXPECT_EQ(dir.read(file), "alpha bytes");
        EXPECT_FALSE(dir.exists("alpha.txt"));
    }
    EXPECT_EQ(names("sub"), (std::vector<std::string>{"TAMRO###.DB", "X.TXT"}));
    EXPECT_EQ(names("Sub"), (std::vector<std::string>{"TAMRO###.DB", "Y.TXT"}));
    EXPECT_EQ(dir.read("sub/TAMRO###.DB"), DbHeader + db_record("X       .TXT", "alpha note"));
    EXPECT_EQ(dir.read("home/TAMRO###.DB"), DbHeader + db_record("Z       .TXT", "alpha note"));
}

TEST_P(RenameSession, ADeletedRecordEscAndNoMemory) {
    Script s;
    // ALPHA is deleted first, so Rename is then chosen on a row whose file is gone.
    s.choose(UtilitiesMenu, DeleteItem).then("y").then(Esc).choose(UtilitiesMenu, RenameItem);
    std::size_t deleted = s.at();
    s.then({"x", Esc, Esc, Down}).choose(UtilitiesMenu, RenameItem); // BETA.DOC
    std::size_t field = s.at();
    s.then(Esc);
    std::size_t escaped = s.at();
    // Esc closed only the box, leaving the pull-down on Rename, so Enter alone chooses it again.
    s.then(Enter);
    std::size_t no_memory = s.at();
    s.then({"x", Esc});
    // Key no_memory - 1 is that Enter, so allocation starts failing just before the box would
    // open.
    SessionResult r = run_session(s.keys, [&](std::size_t key, const ScreenSnapshot &) {
        if (key == no_memory - 1) mem_fail_after(0);
    });
    ASSERT_GT(r.screens.size(), no_memory);
    EXPECT_EQ(message_on(r.screens[deleted]), "4031 - Unable to Rename This File !");
    EXPECT_EQ(r.screens[field].text(30, 6, 13), " Rename File ");
    // Comparing all cells shows that Esc put back exactly the screen that stood before the box
    // opened.
    EXPECT_EQ(r.screens[escaped].cells, r.screens[field - 1].cells);
    EXPECT_EQ(message_on(r.screens[no_memory]), "0020 - Not Enough Memory for this Function !");
    EXPECT_EQ(dir.read("beta.doc"), "bb");
}

INSTANTIATE_TEST_SUITE_P(Ways, RenameSession, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &p) {
                             // False gives test names ending in "/KernelCalls", true those ending
                             // in "/Fallbacks".
                             return p.param ? "Fallbacks" : "KernelCalls";
                         });

} // namespace
} // namespace tvx::test
