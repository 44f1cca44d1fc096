// The rules by which a note follows its file: which file an entry saw (the inode and its birth
// time), which index entry a moved file's note comes from (the newest, and none for a second
// link), which lost-and-found entry a file back takes, and name against identity.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "store/follow_rules.h"

namespace tvx {
namespace {

FollowFile file(std::uint64_t inode, std::int64_t born, std::uint64_t device = 1) {
    return {{device, inode}, born};
}

constexpr int None = -1;

int index_or_none(const std::optional<std::size_t> &i) {
    return i ? static_cast<int>(*i) : None;
}

// ---- Which file an entry saw ----

struct SawCase {
    const char *name;
    FollowFile seen, now;
    bool expect;
};

const SawCase saw_cases[] = {
    {"SameInodeAndBirth", file(7, 100), file(7, 100), true},
    {"AnotherInode", file(8, 100), file(7, 100), false},
    {"AnotherDevice", file(7, 100, 2), file(7, 100), false},
    // An inode freed and given to a new file: the birth time tells them apart.
    {"InodeReusedByANewFile", file(7, 100), file(7, 200), false},
    // Where a file system keeps no birth time, the inode alone says it.
    {"BirthUnknownWhenSeen", file(7, 0), file(7, 200), true},
    {"BirthUnknownNow", file(7, 100), file(7, 0), true},
};

void PrintTo(const SawCase &c, std::ostream *os) {
    *os << c.name;
}

class FollowSawFile : public ::testing::TestWithParam<SawCase> {};

TEST_P(FollowSawFile, InodeAndBirth) {
    const SawCase &c = GetParam();
    EXPECT_EQ(saw_file(c.seen, c.now), c.expect);
}

INSTANTIATE_TEST_SUITE_P(Cases, FollowSawFile, ::testing::ValuesIn(saw_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Where a moved file's note comes from ----

struct Sight {
    FollowFile seen;
    std::int64_t time;
    bool own_path = false;
    bool holds = false; // its path holds the file now
};

struct MovedCase {
    const char *name;
    std::vector<Sight> entries; // the index's order: oldest first
    int expect;                 // the entry, or None
};

const FollowFile Listed = file(7, 100);

const MovedCase moved_cases[] = {
    {"NoEntry", {}, None},
    {"OnlyItsOwnPath", {{Listed, 10, true}}, None},
    {"OneOtherPath", {{Listed, 10}}, 0},
    // The newest entry, not the oldest, wherever it lies.
    {"TheNewestNotTheOldest", {{Listed, 10}, {Listed, 20}, {Listed, 15}}, 1},
    {"TheNewestWrittenFirst", {{Listed, 20}, {Listed, 10}}, 0},
    {"OfEqualTimesTheLater", {{Listed, 10}, {Listed, 10}}, 1},
    {"ANewerEntryOfItsOwnPathIsNoMove", {{Listed, 10}, {Listed, 30, true}}, 0},
    // A path of the index that still holds the file: a second hard link, not a move.
    {"ASecondLinkIsNotFollowed", {{Listed, 10, false, true}}, None},
    {"AnOlderPathStillHoldsIt", {{Listed, 10, false, true}, {Listed, 20}}, None},
    {"ANewerPathStillHoldsIt", {{Listed, 10}, {Listed, 20, false, true}}, None},
    {"ItsOwnPathHoldingItIsNoLink", {{Listed, 30, true, true}, {Listed, 10}}, 1},
    // Entries of other files count for nothing, though their paths hold something.
    {"AnotherInode", {{file(8, 100), 10}}, None},
    {"AReusedInodeIsAnotherFile", {{file(7, 200), 20, false, true}, {Listed, 10}}, 1},
    {"BirthUnknownInTheEntry", {{file(7, 0), 20}, {Listed, 10}}, 0},
};

void PrintTo(const MovedCase &c, std::ostream *os) {
    *os << c.name;
}

class FollowMovedFrom : public ::testing::TestWithParam<MovedCase> {};

TEST_P(FollowMovedFrom, NewestEntryAndNoSecondLink) {
    const MovedCase &c = GetParam();
    std::vector<FollowSighting> entries;
    for (const Sight &s : c.entries)
        entries.push_back({s.seen, s.time, s.own_path});
    std::vector<std::size_t> asked;
    auto from = moved_from(entries, Listed, [&](std::size_t i) {
        asked.push_back(i);
        return c.entries.at(i).holds;
    });
    EXPECT_EQ(index_or_none(from), c.expect);
    // Only the entries of another path that saw the file are looked at on the disk.
    for (std::size_t i : asked)
        EXPECT_TRUE(saw_file(c.entries[i].seen, Listed) && !c.entries[i].own_path) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, FollowMovedFrom, ::testing::ValuesIn(moved_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- A file back from the lost-and-found ----

struct LostCase {
    const char *name;
    std::vector<FollowFile> seen; // oldest first
    int expect;
};

const LostCase lost_cases[] = {
    {"NoneSawIt", {file(8, 100)}, None},
    {"TheOnlyOne", {Listed}, 0},
    {"TheNewestIsTheLast", {Listed, Listed, file(8, 100)}, 1},
    {"NotAFreedInodesEarlierFile", {Listed, file(7, 200)}, 0},
    {"BirthUnknown", {file(7, 0)}, 0},
};

void PrintTo(const LostCase &c, std::ostream *os) {
    *os << c.name;
}

class FollowBackFromLost : public ::testing::TestWithParam<LostCase> {};

TEST_P(FollowBackFromLost, NewestThatSawIt) {
    const LostCase &c = GetParam();
    EXPECT_EQ(index_or_none(back_from_lost(c.seen, Listed)), c.expect);
}

INSTANTIATE_TEST_SUITE_P(Cases, FollowBackFromLost, ::testing::ValuesIn(lost_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Name against identity ----

struct NameCase {
    const char *name;
    std::optional<FollowFile> under_name; // the index's entry of the name here
    bool identity_may_win;
};

const NameCase name_cases[] = {
    {"NoEntryOfTheName", std::nullopt, false},
    {"TheEntryKnewNoIdentity", file(0, 0, 0), false},
    {"TheEntrySawThisFile", Listed, false},
    {"TheEntrySawThisFileBirthUnknown", file(7, 0), false},
    {"TheEntrySawAnotherFile", file(8, 100), true},
    {"TheEntrySawAnEarlierFileOfTheInode", file(7, 200), true},
};

void PrintTo(const NameCase &c, std::ostream *os) {
    *os << c.name;
}

class FollowNameAgainstIdentity : public ::testing::TestWithParam<NameCase> {};

TEST_P(FollowNameAgainstIdentity, TheNameGivesWayOnlyWhereItSawAnotherFile) {
    const NameCase &c = GetParam();
    EXPECT_EQ(name_saw_another_file(c.under_name, Listed), c.identity_may_win);
}

INSTANTIATE_TEST_SUITE_P(Cases, FollowNameAgainstIdentity, ::testing::ValuesIn(name_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Which note a listed file shows ----

struct ChoiceCase {
    const char *name;
    NoteClaims claims;
    NoteChoice expect;
};

NoteClaims claims(bool name_note, std::optional<FollowFile> under, bool seen, bool own) {
    NoteClaims c;
    c.name_note = name_note;
    c.under_name = under;
    c.name_file_seen = seen;
    c.own_elsewhere = own;
    return c;
}

const ChoiceCase choice_cases[] = {
    // The index saw this file (or nothing known) under its name: the name's note is its own.
    {"NameNoteOfThisFile", claims(true, Listed, false, false), NoteChoice::ByName},
    {"NameNoteNothingKnown", claims(true, std::nullopt, false, true), NoteChoice::ByName},
    {"NameNoteIdentityUnknown", claims(true, file(0, 0, 0), false, true), NoteChoice::ByName},
    // Another file's name note, that file still to be seen (renamed aside, log rotation): none.
    {"RotatedAsideNoOwnNote", claims(true, file(8, 100), true, false), NoteChoice::None},
    // Another file's, gone (an editor's write-and-rename, a download over it): the name's.
    {"WrittenOverNoOwnNote", claims(true, file(8, 100), false, false), NoteChoice::ByName},
    // This file brings a note of its own (moved over another noted file; swapped): its own.
    {"MovedOverANotedFile", claims(true, file(8, 100), false, true), NoteChoice::OwnFromElsewhere},
    {"SwappedByName", claims(true, file(8, 100), true, true), NoteChoice::OwnFromElsewhere},
    {"AnEarlierFileOfTheInode", claims(true, file(7, 200), false, true),
     NoteChoice::OwnFromElsewhere},
    // No note under its name.
    {"MovedHere", claims(false, std::nullopt, false, true), NoteChoice::OwnFromElsewhere},
    {"NothingAnywhere", claims(false, std::nullopt, false, false), NoteChoice::None},
};

void PrintTo(const ChoiceCase &c, std::ostream *os) {
    *os << c.name;
}

class FollowChooseNote : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FollowChooseNote, ANoteBelongsToItsFile) {
    const ChoiceCase &c = GetParam();
    EXPECT_EQ(choose_note(c.claims, Listed), c.expect);
}

INSTANTIATE_TEST_SUITE_P(Cases, FollowChooseNote, ::testing::ValuesIn(choice_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FollowKeptWhole, ANoteLongerThanTheNoteSizeIsKeptWhole) {
    struct Case {
        std::size_t length;
        int size;
        bool kept;
    } const cases[] = {{29, 16, true}, {16, 16, false}, {3, 16, false}, {255, 254, true}};
    for (const Case &c : cases)
        EXPECT_EQ(kept_whole_elsewhere(c.length, c.size), c.kept) << c.length << " " << c.size;
}

} // namespace
} // namespace tvx
