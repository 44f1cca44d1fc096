// The merge's rule for one note, row by row as the README states it: base, ours and theirs, a
// missing note and a blank one the same, and a database deleted there.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "store/merge_rule.h"

namespace tvx {
namespace {

struct MergeCase {
    const char *name;
    std::string base, ours, theirs; // "" is no note
    bool deleted_there;
    MergeOutcome expect;
};

const MergeCase merge_cases[] = {
    // Ours equal to theirs: nothing to do.
    {"NoneAnywhere", "", "", "", false, MergeOutcome::Ours},
    {"UnchangedBothSides", "a", "a", "a", false, MergeOutcome::Ours},
    {"SameChangeBothSides", "a", "b", "b", false, MergeOutcome::Ours},
    {"RemovedBothSides", "a", "", "", false, MergeOutcome::Ours},
    // Not changed here: theirs, also a removal.
    {"ChangedThere", "a", "a", "b", false, MergeOutcome::Theirs},
    {"AddedThere", "", "", "b", false, MergeOutcome::Theirs},
    {"RemovedThere", "a", "a", "", false, MergeOutcome::Theirs},
    {"BlankedThere", "a", "a", "   ", false, MergeOutcome::Theirs},
    // Not changed there: ours.
    {"ChangedHere", "a", "b", "a", false, MergeOutcome::Ours},
    {"AddedHere", "", "b", "", false, MergeOutcome::Ours},
    {"RemovedHere", "a", "", "a", false, MergeOutcome::Ours},
    // Removed on one side, changed on the other: the change.
    {"RemovedHereChangedThere", "a", "", "b", false, MergeOutcome::Theirs},
    {"BlankedHereChangedThere", "a", "  ", "b", false, MergeOutcome::Theirs},
    {"ChangedHereRemovedThere", "a", "b", "", false, MergeOutcome::Ours},
    {"ChangedHereBlankedThere", "a", "b", " ", false, MergeOutcome::Ours},
    // Both changed differently: a clash.
    {"ChangedDifferently", "a", "b", "c", false, MergeOutcome::Clash},
    {"AddedDifferently", "", "b", "c", false, MergeOutcome::Clash},
    // Missing and blank are the same; trailing blanks are no change.
    {"BlankBaseIsNone", "  ", "", "b", false, MergeOutcome::Theirs},
    {"TrailingBlanksAreNoChange", "a", "a  ", "b", false, MergeOutcome::Theirs},
    {"LeadingBlanksAreAChange", "a", " a", "b", false, MergeOutcome::Clash},
    // The database deleted there: every note changed here is a clash.
    {"DeletedThereChangedHere", "a", "b", "", true, MergeOutcome::Clash},
    {"DeletedThereAddedHere", "", "b", "", true, MergeOutcome::Clash},
    {"DeletedThereUnchangedHere", "a", "a", "", true, MergeOutcome::Theirs},
    {"DeletedThereRemovedHere", "a", "", "", true, MergeOutcome::Ours},
    {"DeletedThereNoneHere", "", "", "", true, MergeOutcome::Ours},
};

void PrintTo(const MergeCase &c, std::ostream *os) {
    *os << c.name;
}

class MergeRule : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeRule, BaseOursTheirs) {
    const MergeCase &c = GetParam();
    EXPECT_EQ(merge_note(merge_digest(c.base), merge_digest(c.ours), merge_digest(c.theirs),
                         c.deleted_there),
              c.expect)
        << "base '" << c.base << "' ours '" << c.ours << "' theirs '" << c.theirs << "'";
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeRule, ::testing::ValuesIn(merge_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MergeRule, ABlankNoteAndAMissingOneHaveOneDigest) {
    EXPECT_EQ(merge_digest(""), no_note_digest());
    EXPECT_EQ(merge_digest(std::string("  \0 ", 4)), no_note_digest());
    EXPECT_EQ(merge_digest("ab  "), merge_digest("ab"));
    EXPECT_NE(merge_digest(" ab"), merge_digest("ab"));
    EXPECT_NE(merge_digest("ab"), merge_digest("ba"));
}

// The note size of the merged file: no note of either side loses a byte.
TEST(MergeRule, TheLargerNoteSizeOfTheTwo) {
    const struct {
        int ours, theirs, merged;
    } cases[] = {
        {16, 30, 30},                // theirs longer: the table grows to it
        {30, 16, 30},                // theirs shorter: ours stays
        {16, 16, 16},  {16, -1, 16}, // a file without a header keeps ours
        {1, 255, 255},
    };
    for (const auto &c : cases)
        EXPECT_EQ(merged_note_size(c.ours, c.theirs), c.merged) << c.ours << " " << c.theirs;
}

} // namespace

void PrintTo(MergeOutcome m, std::ostream *os) {
    *os << (m == MergeOutcome::Ours ? "Ours" : m == MergeOutcome::Theirs ? "Theirs" : "Clash");
}

} // namespace tvx
