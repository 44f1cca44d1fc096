// The rules of the exchange with other programs' descriptions: which side wins, which line a
// reader takes, which spelling of descript.ion is in force, how its encoding is decided and
// where a name in quotes ends.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "store/descript_rules.h"

namespace tvx {
namespace {

// ---- Which side wins ----

using S = ExchangeSide;
using W = ExchangeWhy;

struct SideCase {
    const char *name;
    ExchangeFacts facts;
    S side;
    W why;
    bool contested;
};

ExchangeFacts agreed(bool note_changed, bool other_changed) {
    ExchangeFacts f;
    f.agreed = true;
    f.note_changed = note_changed;
    f.other_changed = other_changed;
    return f;
}

template <class F> ExchangeFacts with(ExchangeFacts f, F change) {
    change(f);
    return f;
}

const SideCase side_cases[] = {
    // Nothing changed: agreed, also where the description no longer gives the note (a note size
    // raised since: the note's text is the same).
    {"NothingChanged", agreed(false, false), S::Agree, W::None, false},
    {"NothingChangedAtALargerNoteSize",
     with(agreed(false, false), [](ExchangeFacts &f) { f.later = -1; }), S::Agree, W::None, false},
    {"NoteChangedHere", agreed(true, false), S::Notes, W::NoteChanged, true},
    {"DescriptionChangedThere", agreed(false, true), S::Other, W::OtherChanged, true},
    {"LineRemovedThere", with(agreed(false, true), [](ExchangeFacts &f) { f.other_gone = true; }),
     S::Other, W::OtherGone, true},
    // Both changed: the later side; at once, neither.
    {"BothChangedOtherLater", with(agreed(true, true), [](ExchangeFacts &f) { f.later = 1; }),
     S::Other, W::OtherLater, true},
    {"BothChangedNotesLater", with(agreed(true, true), [](ExchangeFacts &f) { f.later = -1; }),
     S::Notes, W::NotesLater, true},
    {"BothChangedAtOnce", agreed(true, true), S::Neither, W::AtOnce, true},
    {"BothChangedToTheSame", with(agreed(true, true), [](ExchangeFacts &f) { f.gives = true; }),
     S::Agree, W::None, false},
    // A note the database lost (nobody cleared it) does not take the line away, whatever the
    // times say; one cleared here (note_changed) does.
    {"NoteLost",
     with(agreed(false, false),
          [](ExchangeFacts &f) {
              f.note_lost = f.note_blank = true;
              f.later = -1;
          }),
     S::Other, W::NoteLost, true},
    {"NoteLostAndDescriptionChanged",
     with(agreed(false, true),
          [](ExchangeFacts &f) {
              f.note_lost = f.note_blank = true;
              f.later = -1;
          }),
     S::Other, W::OtherChanged, true},
    {"NoteClearedHere", with(agreed(true, false), [](ExchangeFacts &f) { f.note_blank = true; }),
     S::Notes, W::NoteChanged, true},
    // Nothing agreed: a blank side loses nothing; else the later side, or the one preferred.
    {"NoAgreementNoNote", with({}, [](ExchangeFacts &f) { f.note_blank = true; }), S::Other,
     W::None, false},
    {"NoAgreementNoLine",
     with({},
          [](ExchangeFacts &f) {
              f.other_blank = f.other_gone = true;
              f.later = 1;
          }),
     S::Notes, W::None, false},
    {"NoAgreementGives", with({}, [](ExchangeFacts &f) { f.gives = true; }), S::Agree, W::None,
     false},
    {"NoAgreementOtherLater", with({}, [](ExchangeFacts &f) { f.later = 1; }), S::Other,
     W::OtherLater, true},
    {"PreferNotesOverAChangeThere",
     with(agreed(false, true), [](ExchangeFacts &f) { f.prefer = DescriptPrefer::Notes; }),
     S::Notes, W::None, true},
    {"PreferDescriptOverANewerNote",
     with({},
          [](ExchangeFacts &f) {
              f.prefer = DescriptPrefer::Descript;
              f.later = -1;
          }),
     S::Other, W::None, true},
    {"PreferDoesNotUndoAnAgreement",
     with(agreed(false, false), [](ExchangeFacts &f) { f.prefer = DescriptPrefer::Notes; }),
     S::Agree, W::None, false},
};

void PrintTo(const SideCase &c, std::ostream *os) {
    *os << c.name;
}

class ExchangeSideRule : public ::testing::TestWithParam<SideCase> {};

TEST_P(ExchangeSideRule, Decides) {
    const SideCase &c = GetParam();
    ExchangeVerdict v = exchange_side(c.facts);
    EXPECT_EQ(v.side, c.side);
    EXPECT_EQ(v.why, c.why);
    EXPECT_EQ(v.contested, c.contested);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExchangeSideRule, ::testing::ValuesIn(side_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Which line a reader takes ----

TEST(ReaderLineRule, TheFirstThatChangedElseTheFirst) {
    struct Case {
        std::vector<int> changed;
        int taken;
    };
    const Case cases[] = {
        {{}, -1}, {{0}, 0}, {{1}, 0}, {{0, 0}, 0}, {{0, 1}, 1}, {{1, 0}, 0}, {{1, 1}, 0},
    };
    for (const Case &c : cases) {
        bool changed[2] = {};
        for (std::size_t k = 0; k < c.changed.size(); ++k)
            changed[k] = c.changed[k] != 0;
        EXPECT_EQ(reader_line_taken(std::span<const bool>(changed, c.changed.size())), c.taken)
            << ::testing::PrintToString(c.changed);
    }
}

// ---- Which spelling is in force ----

TEST(SpellingRule, LowerCaseElseTheRememberedOneGoneElseAnother) {
    struct Case {
        const char *what;
        SpellingFacts facts;
        const char *spelling;
    };
    const Case cases[] = {
        {"none at all", {false, "", "", false}, "descript.ion"},
        {"only the DOS tool's", {false, "DESCRIPT.ION", "", false}, "DESCRIPT.ION"},
        // A file manager created the lower-case one beside it: that one now.
        {"the lower-case one created beside", {true, "", "DESCRIPT.ION", true}, "descript.ion"},
        // The file manager deleted it with its last comment: still in force, empty; the stale
        // upper-case one is not read.
        {"the remembered lower-case one deleted",
         {false, "DESCRIPT.ION", "descript.ion", false},
         "descript.ion"},
        {"the remembered upper-case one deleted, nothing else",
         {false, "", "DESCRIPT.ION", false},
         "DESCRIPT.ION"},
        {"the remembered upper-case one deleted, another there",
         {false, "Descript.Ion", "DESCRIPT.ION", false},
         "Descript.Ion"},
        {"the remembered one there", {false, "DESCRIPT.ION", "DESCRIPT.ION", true}, "DESCRIPT.ION"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(spelling_in_force(c.facts), c.spelling) << c.what;
}

// ---- The encoding ----

TEST(EncodingRule, TheMarkElseTheTextBeforeCtrlD) {
    EXPECT_EQ(descript_encoding("\xFF\xFE", false), DescriptEncoding::Utf16Le);
    EXPECT_EQ(descript_encoding("\xFE\xFF"
                                "a",
                                false),
              DescriptEncoding::Utf16Be);
    EXPECT_EQ(descript_encoding("\xEF\xBB\xBF", false), DescriptEncoding::Utf8);
    EXPECT_EQ(descript_encoding("a.t", true), DescriptEncoding::Utf8);
    EXPECT_EQ(descript_encoding("a.t", false), DescriptEncoding::Cp437);
    EXPECT_EQ(descript_encoding("", true), DescriptEncoding::Utf8);
    // What a line's text is: up to its first Ctrl-D; the bytes after it are another program's.
    EXPECT_EQ(text_end("a.txt Gr\xC3\xBC\xC3\x9F"
                       "e\x04\xFF\xFE\x04z"),
              13u);
    EXPECT_EQ(text_end("a.txt plain"), 11u);
    EXPECT_EQ(text_end("\x04"), 0u);
}

// ---- Names in double quotes ----

TEST(QuotedNameRule, AsFileManagersWriteThem) {
    const std::set<std::string> files = {"say \"hi\".txt", "a b", "a\" b.txt"};
    auto listed = [&](std::string_view n) { return files.count(std::string(n)) > 0; };
    struct Case {
        const char *line;
        std::size_t end;
    };
    const Case cases[] = {
        {"\"a b\" text", 5},
        {"\"say \"hi\".txt\" comment", 14}, // quotes inside, as they are
        {"\"say \"hi\".txt\"", 14},         // no description
        {"\"a b\"\x04tail", 5},
        {"\"a\" b.txt\" x", 10},          // the first closing quote whose name is listed
        {"\"not listed\" x \"y\" z", 12}, // none listed: the first closing quote
        {"\"unclosed text", 0},
        {"\"\" empty", 0},
        {"plain text", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(quoted_name_end(c.line, listed), c.end) << c.line;
}

} // namespace
} // namespace tvx
