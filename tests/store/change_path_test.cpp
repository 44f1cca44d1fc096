// Change Path, in whole sessions: the notes of the directory left are saved, the typed one is
// listed with its notes and options, and every refusal brings the same directory back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/memory.h"
#include "platform/fs/dosfs.h"
#include "support/host_faults.h"
#include "support/screen_picture.h"
#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

using namespace keys;

const std::string One = "ONE     .C" + std::string(2, '\0'),
                  Two = "TWO     .A" + std::string(2, '\0');
const std::string ParentDb =
    db_header(16, 1) + note_record(Alpha, "parent note", 16) + note_record(Beta, "", 16);
const std::string ParentSaved = db_header(16, 1) + note_record(Alpha, "parent note", 16);
const std::string SubDb = db_header(8, 3) + note_record(One, "sub", 8);
// The sub-directory's colours: Constant 1/14, Border 2/15, Text 4/3, Messages 0/7,
// Primary 6/11, Secondary 5/12.
const Colours SubColours = {1, 14, 2, 15, 4, 3, 0, 7, 6, 11, 5, 12};
const std::string Prompt = " Enter New Path Name ";
// The prompt box (columns 5-73, rows 5-7) backs up its cells, two bytes each.
constexpr std::size_t PromptBoxBytes = 69 * 3 * 2;

struct ChangePath : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        dir.write("alpha.txt", "a");
        dir.write("beta.doc", "bb");
        dir.write("TAMRO###.DB", ParentDb);
        dir.mkdir("sub");
        dir.write("sub/one.c", "1");
        dir.write("sub/two.a", "2");
        dir.write("sub/TAMRO###.DB", SubDb);
        dir.write("sub/TAMRO###.CFG", options_record("/elsewhere/TAMRO###.CFG", 3, 8, SubColours));
    }
    std::string retype(const std::string &text) const { return erase(dir.path.size()) + text; }
};

TEST_F(ChangePath, ToASubdirectoryWithItsOwnNotesAndColoursAndBackWithDotDot) {
    std::string parent_at_prompt, sub_at_prompt;
    SessionResult r = run_session(
        {F3, retype("sub"), Enter, Home, F3, erase(dir.path.size() + 4), "..", Enter, Home},
        [&](std::size_t key, const ScreenSnapshot &) {
            if (key == 1) parent_at_prompt = dir.read("TAMRO###.DB");
            if (key == 5) sub_at_prompt = dir.read("sub/TAMRO###.DB");
        });
    // The prompt opens with the current path, the cursor just after it.
    const ScreenSnapshot &prompt = r.screens[1];
    ASSERT_LE(dir.path.size(), 63u);
    const std::string field = dir.path + std::string(63 - dir.path.size(), ' ');
    EXPECT_TRUE(
        screen_shows(prompt, {5, 5, 73, 7},
                     {"╒═════════════════════ Enter New Path Name ═════════════════════════╕",
                      "│  " + field + "  │",
                      "╘═══════════════════════════════════════════════════════════════════╛"}));
    EXPECT_EQ(prompt.cursor_column, 8 + static_cast<int>(dir.path.size()));
    EXPECT_EQ(prompt.cursor_row, 6);
    // The notes left were saved with compaction before the prompt opened.
    EXPECT_EQ(parent_at_prompt, ParentSaved);

    // The subdirectory: sorted by extension as its database says, notes of 8, its colours.
    const ScreenSnapshot &sub = r.screens[4];
    EXPECT_EQ(sub.text(2, 3, 12), Two);
    EXPECT_EQ(sub.text(2, 4, 12), One);
    EXPECT_EQ(sub.text(17, 4, 10), "sub      \x11");
    EXPECT_EQ(sub.attr(2, 3), attribute(4, 3));
    EXPECT_EQ(sub.attr(0, 1), attribute(6, 11));
    EXPECT_EQ(sub.attr(48, 0), attribute(2, 15));
    const std::string sub_path = dir.path + "/sub";
    EXPECT_EQ(sub.text(2, 24, static_cast<int>(sub_path.size()) + 1), sub_path + " ");
    EXPECT_EQ(sub.cursor_column, 17);
    EXPECT_EQ(sub.cursor_row, 3);
    EXPECT_EQ(sub.attr(3, 0), attribute(1, 15)); // no title highlighted while editing

    // Back with "..": the parent's notes, its note length; the sub's notes were saved.
    EXPECT_EQ(sub_at_prompt, SubDb);
    const ScreenSnapshot &back = r.screens[8];
    EXPECT_EQ(back.text(2, 3, 12), Alpha);
    EXPECT_EQ(back.text(17, 3, 18), "parent note      \x11");
    EXPECT_EQ(back.text(2, 24, static_cast<int>(dir.path.size()) + 1), dir.path + " ");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("TAMRO###.DB"), ParentSaved);
    EXPECT_EQ(dir.read("sub/TAMRO###.DB"), SubDb);
}

// Each component as typed, else the first match in any letter case in byte order, else the
// directory of that DOS name; "~" is the home directory; a backslash separates as "/" does.
TEST_F(ChangePath, ATypedPathGoesWhereItSays) {
    dir.mkdir("Foo");
    dir.write("Foo/upper.txt", "u");
    dir.mkdir("foo");
    dir.write("foo/lower.txt", "l");
    dir.mkdir("foo/In");
    dir.write("foo/In/inner.txt", "i");
    dir.mkdir("Long File Name"); // LO7JQ0~4 to DOS
    dir.write("Long File Name/long.txt", "l");
    dir.mkdir("home");
    dir.write("home/mine.txt", "m");
    ScopedEnv home("HOME", dir.sub("home").c_str());
    struct Case {
        const char *typed;
        const char *listed; // the directory then listed, under dir
        const char *first;  // its first file
    };
    const Case cases[] = {
        {"foo", "foo", "LOWER   .TXT"},
        {"Foo", "Foo", "UPPER   .TXT"},
        {"FOO", "Foo", "UPPER   .TXT"},
        {"foo\\in", "foo/In", "INNER   .TXT"},
        {"lo7jq0~4", "Long File Name", "LONG    .TXT"},
        {"~", "home", "MINE    .TXT"},
        {"~/../foo/", "foo", "LOWER   .TXT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        SessionResult r = run_session({F3, retype(c.typed), Enter, Home});
        const ScreenSnapshot &there = r.screens[3];
        EXPECT_EQ(there.text(2, 3, 12), c.first);
        const std::string path = dir.sub(c.listed);
        EXPECT_EQ(there.text(2, 24, static_cast<int>(path.size()) + 1), path + " ");
        EXPECT_FALSE(shown(r, 20, 11, "1031"));
    }
}

struct StayCase {
    const char *name;
    std::function<std::vector<std::string>(const std::string &path)> keys; // after F3
    const char *message;                                                   // or nullptr
    bool no_memory = false; // the prompt's box cannot be had
};

// Every way of not changing: the same directory is listed again as it was just saved.
const StayCase StayCases[] = {
    {"Esc", [](const std::string &) { return std::vector<std::string>{Esc}; }, nullptr},
    {"EnterAtTheFirstPosition",
     [](const std::string &p) {
         return std::vector<std::string>{erase(p.size()), Enter};
     },
     nullptr},
    {"TheSamePathInOtherLetters",
     [](const std::string &p) {
         std::string lower;
         for (char c : p)
             lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
         return std::vector<std::string>{erase(p.size()), lower, Enter};
     },
     nullptr},
    {"DotIsTheSameDirectory",
     [](const std::string &p) {
         return std::vector<std::string>{erase(p.size()), ".", Enter};
     },
     nullptr},
    {"MissingDirectory",
     [](const std::string &p) {
         return std::vector<std::string>{erase(p.size()), "nosuch", Enter, "z"};
     },
     "1031 - Invalid Path Name Entered !"},
    {"DriveLetter",
     [](const std::string &p) {
         return std::vector<std::string>{erase(p.size()), "D:", Enter, "z"};
     },
     "1031 - Invalid Path Name Entered !"},
    {"AFileIsNoDirectory",
     [](const std::string &p) {
         return std::vector<std::string>{erase(p.size()), "alpha.txt", Enter, "z"};
     },
     "1031 - Invalid Path Name Entered !"},
    {"NoMemoryForThePrompt", [](const std::string &) { return std::vector<std::string>{}; },
     nullptr, true},
};

void PrintTo(const StayCase &c, std::ostream *os) {
    *os << c.name;
}

struct ChangePathStays : ChangePath, ::testing::WithParamInterface<StayCase> {};

TEST_P(ChangePathStays, TheSameDirectoryComesBackAsSaved) {
    const StayCase &c = GetParam();
    std::vector<std::string> script = {F3};
    for (const std::string &k : c.keys(dir.path))
        script.push_back(k);
    // The editor goes on: "q" overtypes the first note character.
    script.push_back("q");
    script.push_back(Home);
    std::string saved;
    SessionResult r = run_session(script, [&](std::size_t key, const ScreenSnapshot &) {
        if (key == 0 && c.no_memory) mem_fail_size(PromptBoxBytes);
        if (key == 1) saved = dir.read("TAMRO###.DB");
    });
    EXPECT_EQ(saved, ParentSaved);
    EXPECT_EQ(shown(r, 27, 5, Prompt), !c.no_memory);
    EXPECT_EQ(shown(r, 20, 11, "1031"), c.message != nullptr);
    if (c.message) {
        EXPECT_TRUE(shown(r, 20, 11, c.message));
    }
    const ScreenSnapshot &after = r.screens.back();
    EXPECT_EQ(after.text(2, 3, 12), Alpha);
    EXPECT_EQ(after.text(2, 4, 12), Beta); // reloaded from the directory, not the compacted table
    EXPECT_EQ(after.text(17, 3, 11), "qarent note");
    EXPECT_EQ(after.text(2, 24, static_cast<int>(dir.path.size()) + 1), dir.path + " ");
    EXPECT_EQ(dir.read("TAMRO###.DB"), db_header(16, 1) + note_record(Alpha, "qarent note", 16));
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangePathStays, ::testing::ValuesIn(StayCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct FailedSave {
    const char *name;
    bool read_only; // else the disk is full
};

void PrintTo(const FailedSave &c, std::ostream *os) {
    *os << c.name;
}

struct ChangePathFailedSave : ChangePath, ::testing::WithParamInterface<FailedSave> {};

TEST_P(ChangePathFailedSave, StaysWithTheTableAndTheOldFileUntouched) {
    if (GetParam().read_only) {
        ASSERT_EQ(dos_set_attributes("TAMRO###.DB", DosReadOnly), 0);
    }
    std::string at_end;
    SessionResult r =
        run_session({"typed", F3, "z", Home}, [&](std::size_t key, const ScreenSnapshot &) {
            if (key == 1 && !GetParam().read_only) dos_inject_write_error(ENOSPC);
            if (key == 3) at_end = dir.read("TAMRO###.DB");
        });
    EXPECT_EQ(r.screens[2].text(20, 11, 33), "1011 - Error While Saving Notes !");
    EXPECT_FALSE(shown(r, 27, 5, Prompt));
    // The table is as it was: both records, the typed note; the old database byte for byte.
    const ScreenSnapshot &after = r.screens[3];
    EXPECT_EQ(after.text(2, 4, 12), Beta);
    EXPECT_EQ(after.text(17, 3, 11), "typedt note");
    EXPECT_EQ(after.cursor_column, 22);
    EXPECT_EQ(at_end, ParentDb);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangePathFailedSave,
                         ::testing::Values(FailedSave{"DiskFull", false},
                                           FailedSave{"ReadOnlyDatabase", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChangePath, FromTheFileMenuTheWholeScreenIsDrawnInTheNewColours) {
    // Esc to the menu bar, File, Up to Change Path.
    SessionResult r = run_session({Esc, "f", Up, Enter, retype("sub"), Enter, Home});
    const ScreenSnapshot &s = r.screens.back();
    // Where the pull-down stood: the new frame and background, not the cells saved under it.
    EXPECT_EQ(s.attr(2, 1), attribute(6, 11));
    EXPECT_EQ(s.attr(20, 1), attribute(6, 11));
    EXPECT_EQ(s.attr(5, 2), attribute(2, 15));
    EXPECT_EQ(s.text(2, 3, 12), Two);
    // Back in the menu bar with File highlighted.
    EXPECT_EQ(s.attr(3, 0), 120);
    EXPECT_EQ(s.text(66, 23, 8), "Esc-Edit");
}

TEST_F(ChangePath, AfterTheScreenWasRedrawnFromTheEditorTheNextPullDownStillCloses) {
    // F3 to the directory with options, then the File pull-down opened and closed.
    SessionResult r = run_session({F3, retype("sub"), Enter, Esc, "f", Esc, Home});
    EXPECT_EQ(r.screens[5].ch(2, 1), 218); // the pull-down's corner
    // Closed: the frame and the ruler under it are back.
    EXPECT_TRUE(screen_shows(r.screens[6], {2, 1, 26, 2},
                             {"═════════════════════════", "               ....+....1"}));
}

TEST_F(ChangePath, ADirectoryWithoutADatabaseKeepsTheNoteLengthAndOptions) {
    dir.mkdir("plain");
    dir.write("plain/x.txt", "x");
    SessionResult r = run_session({F3, retype("PLAIN"), Enter, Home});
    const ScreenSnapshot &s = r.screens[3];
    EXPECT_EQ(s.text(2, 3, 12), "X       .TXT");
    EXPECT_EQ(s.text(17, 3, 18), std::string(17, ' ') + "\x11");
    EXPECT_EQ(s.attr(2, 3), attribute(0, 7));
    EXPECT_EQ(s.text(2, 24, static_cast<int>(dir.path.size()) + 7), dir.path + "/plain ");
}

TEST_F(ChangePath, ADirectoryWithoutFilesIsListedEmpty) {
    dir.mkdir("empty");
    SessionResult r = run_session({F3, retype("empty"), Enter, "z", Home});
    EXPECT_EQ(r.screens[3].text(20, 11, 41), "1032 - No Files Found in this Directory !");
    const ScreenSnapshot &s = r.screens[4];
    EXPECT_EQ(s.text(2, 3, 12), std::string(12, ' '));
    EXPECT_EQ(s.text(2, 24, static_cast<int>(dir.path.size()) + 6), dir.path + "/empty");
}

TEST_F(ChangePath, ALongPathOpensThePromptEmptyAndTheBottomLineKeepsItsEnd) {
    const std::string deep(60, 'd');
    dir.mkdir(deep);
    dir.write(deep + "/deep.txt", "d");
    const std::string deep_path = dir.path + "/" + deep;
    ASSERT_GT(deep_path.size(), 78u);
    SessionResult r = run_session({F3, retype(deep), Enter, F3, "..", Enter, F3, Esc, Home});
    const ScreenSnapshot &there = r.screens[3];
    EXPECT_EQ(there.text(2, 3, 12), "DEEP    .TXT");
    EXPECT_EQ(there.text(2, 24, 78), "..." + deep_path.substr(deep_path.size() - 75));
    // Too long for the field: the prompt opens empty and ".." is typed from its start.
    const ScreenSnapshot &prompt = r.screens[4];
    EXPECT_EQ(prompt.text(8, 6, 65), std::string(65, ' '));
    EXPECT_EQ(prompt.cursor_column, 8);
    const ScreenSnapshot &back = r.screens[6];
    EXPECT_EQ(back.text(2, 3, 12), Alpha);
    EXPECT_EQ(back.text(2, 24, 78), dir.path + std::string(78 - dir.path.size(), ' '));
    EXPECT_EQ(r.screens[7].text(8, 6, static_cast<int>(dir.path.size())), dir.path);
}

} // namespace
} // namespace tvx::test
