// Keys typed while the program was busy (a print's wait for the spooler, a long load) do not
// answer the error box or the question that follows: only keys pressed while it shows do.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/session_fixture.h"
#include "support/fake_lp.h"
#include "support/screen_picture.h"

namespace tvx::test {
namespace {

using namespace keys;

struct TypeAhead {
    const char *name;
    const char *lp; // the lp stand-in's behaviour, "" for none
    std::vector<std::string> keys;
    std::set<std::size_t> typed_ahead; // typed before the box opened
    std::size_t answer;                // the key that answers the box
    std::vector<std::string> box;      // columns 18-62, rows 9-14, while it waits for it
};

// clang-format off
const TypeAhead Cases[] = {
    {"CriticalErrorAfterAFailedPrint", "cat >/dev/null; exit 1",
     {Esc, "p", Down, Enter, "x", Enter, Esc, "z", Esc}, {4, 5, 6}, 7, {
        "░░░░░░░░░░░░░░ Critical Error ░░░░░░░░░░░░░░░",
        "░                                           ░",
        "░ 0002 - Drive / Printer Not Ready !        ░",
        "░                                           ░",
        "░          Press key to continue !          ░",
        "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
     }},
    {"QuitQuestion", "",
     {Esc, Left, Enter, "y", "n", Esc}, {3}, 4, {
        "╓──────────── Error / Warnings ─────────────╖",
        "║                                           ║",
        "║ 0015 -       Exit  TAMROVEX ?             ║",
        "║                                           ║",
        "║      Y = To Proceed , N = To Cancel       ║",
        "╙───────────────────────────────────────────╜",
     }},
};
// clang-format on

void PrintTo(const TypeAhead &c, std::ostream *os) {
    *os << c.name;
}

struct TypedAheadKeys : ThreeFileSession, ::testing::WithParamInterface<TypeAhead> {};

TEST_P(TypedAheadKeys, AreDroppedAndTheBoxWaitsForTheNextKey) {
    const TypeAhead &c = GetParam();
    std::unique_ptr<FakeLp> lp;
    if (*c.lp) lp = std::make_unique<FakeLp>(c.lp);
    SessionResult r = run_session(c.keys, {}, c.typed_ahead);
    ASSERT_GT(r.screens.size(), c.answer + 1);
    EXPECT_TRUE(screen_shows(r.screens[c.answer], {18, 9, 62, 14}, c.box));
    // The key pressed while it showed answered it.
    EXPECT_EQ(r.screens[c.answer + 1].text(18, 9, 45), r.screens[0].text(18, 9, 45));
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedAheadKeys, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test
