// Sort Criteria, in whole sessions: the marker of the order in force, the highlight the arrows
// move, and the re-sort on Enter.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/screen_picture.h"
#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

using namespace keys;

const std::vector<std::string> OpenSortCriteria = {Esc, "i", Down, Down, Enter};
constexpr int FirstItemRow = 9;
constexpr std::uint8_t Highlighted = attribute(7, 0);

struct SortCriteria : ::testing::Test {
    TempDir dir;
    void start_with(int sort_order) {
        dir.write("b.a", "1");
        dir.write("a.c", "2");
        dir.write("c.b", "3");
        dir.write("TAMRO###.DB", db_header(16, sort_order) +
                                     note_record("A       .C" + std::string(2, '\0'), "n", 16));
    }
    static std::vector<std::string> script(const std::vector<std::string> &box_keys) {
        std::vector<std::string> s = OpenSortCriteria;
        s.insert(s.end(), box_keys.begin(), box_keys.end());
        s.push_back(Home);
        return s;
    }
    static std::string listed(const ScreenSnapshot &s) {
        std::string names;
        for (int row = 3; row <= 5; ++row)
            names += s.text(2, row, 1) + s.text(11, row, 1);
        return names;
    }
};

TEST_F(SortCriteria, TheBoxMarksTheOrderInForceAndHighlightsFullName) {
    start_with(3);
    // Colours of their own: Constant 1/14, Text 4/3, Secondary 3/12.
    dir.write("TAMRO###.CFG", options_record(dir.path + "/TAMRO###.CFG", 3, 16,
                                             {1, 14, 2, 15, 4, 3, 0, 7, 0, 7, 3, 12}));
    SessionResult r = run_session(script({Esc}));
    const Legend legend = {{'s', attribute(3, 12)},
                           {'t', attribute(4, 3)},
                           {'c', attribute(1, 14)},
                           {'h', Highlighted}};
    // clang-format off
    EXPECT_TRUE(screen_shows(r.screens[5], {20, 5, 50, 14}, {
        "╔═══════ Sort Criteria ═══════╗",
        "║                             ║",
        "║     Select New Criteria:    ║",
        "║                             ║",
        "║         FULL NAME           ║",
        "║                             ║",
        "║         NAME ONLY           ║",
        "║                             ║",
        "║     ══> EXT. ONLY           ║",
        "╚═════════════════════════════╝",
    }, {
        "sssssssssssssssssssssssssssssss",
        "sttttttttttttttttttttttttttttts",
        "stttttcccccccccccccccccccctttts",
        "sttttttttttttttttttttttttttttts",
        "sttttttttthhhhhhhhhttttttttttts",
        "sttttttttttttttttttttttttttttts",
        "sttttttttttttttttttttttttttttts",
        "sttttttttttttttttttttttttttttts",
        "stttttsssttttttttttttttttttttts",
        "sssssssssssssssssssssssssssssss",
    }, legend));
    // clang-format on
}

TEST_F(SortCriteria, TheMarkerFollowsTheOrderInForceAndIsNotDrawnForZero) {
    const std::vector<std::vector<std::string>> marker = {
        {"   ", "   ", "   ", "   ", "   "},
        {"══>", "   ", "   ", "   ", "   "},
        {"   ", "   ", "══>", "   ", "   "},
    };
    for (int order : {0, 1, 2}) {
        SCOPED_TRACE(order);
        start_with(order);
        SessionResult r = run_session(script({Esc}));
        EXPECT_TRUE(screen_shows(r.screens[5], {26, 9, 28, 13}, marker[order]));
    }
}

struct SortCase {
    const char *name;
    int in_force;                  // the database's SortOrder at start
    std::vector<std::string> keys; // in the box, the last one Enter or Esc
    int highlighted;               // the item highlighted before the last key
    const char *order;             // the list afterwards: first letter and extension of each
    int saved;                     // the SortOrder the database is saved with
};

void PrintTo(const SortCase &c, std::ostream *os) {
    *os << c.name;
}

// By full name: A.C B.A C.B; by extension: B.A C.B A.C.
// clang-format off
const SortCase SortCases[] = {
    {"EnterAtOnceSortsByFullName", 3, {Enter},             1, "ACBACB", 1},
    {"DownToNameOnly",             1, {Down, Enter},       2, "ACBACB", 2},
    {"DownTwiceToExtension",       1, {Down, Down, Enter}, 3, "BACBAC", 3},
    {"UpFromFullNameIsExtension",  1, {Up, Enter},         3, "BACBAC", 3},
    {"DownFromExtensionIsFullName", 3, {Up, Down, Enter},  1, "ACBACB", 1},
    {"HAndPMoveLikeTheArrows",     1, {"P", "P", "H", Enter}, 2, "ACBACB", 2},
    {"EnterOnTheOrderInForce",     3, {Up, Enter},         3, "BACBAC", 3},
    {"EscLeavesEverything",        3, {Down, Esc},         2, "BACBAC", 3},
    {"OtherKeysAreIgnored",        1, {"x", Right, Enter}, 1, "ACBACB", 1},
};
// clang-format on

struct SortCriteriaCases : SortCriteria, ::testing::WithParamInterface<SortCase> {};

TEST_P(SortCriteriaCases, EnterResortsByTheChoice) {
    const SortCase &c = GetParam();
    start_with(c.in_force);
    // Move the editor's cursor first: a re-sort puts it back on the first record.
    std::vector<std::string> keys = {Down, Right};
    for (const std::string &k : script(c.keys))
        keys.push_back(k);
    SessionResult r = run_session(keys);
    const ScreenSnapshot &last_key = r.screens[r.screens.size() - 2];
    for (int item = 1; item <= 3; ++item)
        EXPECT_EQ(last_key.attr(30, FirstItemRow + 2 * (item - 1)) == Highlighted,
                  item == c.highlighted)
            << item;
    const ScreenSnapshot &after = r.screens.back();
    EXPECT_EQ(listed(after), c.order);
    EXPECT_NE(after.text(30, 9, 9), "FULL NAME"); // the box is gone
    EXPECT_EQ(dir.read("TAMRO###.DB")[1], static_cast<char>(c.saved));
}

INSTANTIATE_TEST_SUITE_P(Cases, SortCriteriaCases, ::testing::ValuesIn(SortCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SortCriteria, AResortPutsTheEditorOnTheFirstRecord) {
    start_with(1);
    SessionResult r = run_session({Down, Right, Esc, "i", Down, Down, Enter, Enter, Esc, Home});
    EXPECT_EQ(r.screens[9].cursor_column, 17);
    EXPECT_EQ(r.screens[9].cursor_row, 3);
    // Esc leaves the table and the view as they were.
    SessionResult kept = run_session({Down, Right, Esc, "i", Down, Down, Enter, Esc, Esc, Home});
    EXPECT_EQ(kept.screens[9].cursor_column, 18);
    EXPECT_EQ(kept.screens[9].cursor_row, 4);
}

} // namespace
} // namespace tvx::test
