// Note Size, in whole sessions: the digits typed into the box, the table laid out again, and
// the database the next save writes with the new length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/memory.h"
#include "support/host_faults.h"
#include "support/screen_picture.h"
#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

using namespace keys;

const std::string Long = "ABCDEFGHIJKLMNOP"; // fills a note of 16
const std::vector<std::string> OpenNoteSize = {Esc, "o", Down, Down, Enter};

struct NoteSize : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        dir.write("alpha.txt", "a");
        dir.write("beta.doc", "b");
        dir.write("TAMRO###.DB",
                  db_header(16, 1) + note_record(Alpha, Long, 16) + note_record(Beta, "short", 16));
    }
    static std::vector<std::string> script(const std::vector<std::string> &box_keys) {
        std::vector<std::string> s = OpenNoteSize;
        s.insert(s.end(), box_keys.begin(), box_keys.end());
        s.push_back(Home); // a last look at the screen
        return s;
    }
    // What the save at the end writes for a note length.
    static std::string saved(int size) {
        return dos_text(db_header(size, 1) +
                        note_record(Alpha, Long.substr(0, std::min(size, 16)), size) +
                        note_record(Beta, std::string("short").substr(0, std::min(size, 5)), size));
    }
};

TEST_F(NoteSize, TheBox) {
    // Colours of their own: Constant 1/14, Border 2/15, Text 4/3, Secondary 3/12.
    dir.write("TAMRO###.CFG", options_record(dir.path + "/TAMRO###.CFG", 1, 16,
                                             {1, 14, 2, 15, 4, 3, 0, 7, 0, 7, 3, 12}));
    SessionResult r = run_session(script({"12", Esc}));
    const ScreenSnapshot &s = r.screens[5];
    // The values in the foreground of TextColor on the background of ConstantColor.
    const Legend legend = {{'s', attribute(3, 12)},
                           {'t', attribute(4, 3)},
                           {'c', attribute(1, 14)},
                           {'v', attribute(1, 3)}};
    // clang-format off
    EXPECT_TRUE(screen_shows(s, {40, 5, 70, 12}, {
        "╔════════ Note Size ══════════╗",
        "║                             ║",
        "║  Current Note Size : 16     ║",
        "║                             ║",
        "║  New Note Size     :        ║",
        "║                             ║",
        "║                             ║",
        "╚═════════════════════════════╝",
    }, {
        "sssssssssssssssssssssssssssssss",
        "sttttttttttttttttttttttttttttts",
        "sttccccccccccccccccccccvvvvttts",
        "sttttttttttttttttttttttttttttts",
        "sttccccccccccccccccccccttttttts",
        "sttttttttttttttttttttttttttttts",
        "sttttttttttttttttttttttttttttts",
        "sssssssssssssssssssssssssssssss",
    }, legend));
    // clang-format on
    EXPECT_EQ(s.cursor_column, 63);
    EXPECT_EQ(s.cursor_row, 9);
    EXPECT_TRUE(s.cursor_visible);
    // Typed digits stand in the field in the values' colours, the cursor after them.
    const ScreenSnapshot &typed = r.screens[6];
    EXPECT_TRUE(screen_shows(typed, {63, 9, 65, 9}, {"12 "}, {"vvt"}, legend));
    EXPECT_EQ(typed.cursor_column, 65);
}

struct SizeCase {
    const char *name;
    std::vector<std::string> keys; // in the box
    int size;                      // the note length afterwards
    const char *message;           // shown on the way, or nullptr
    int refused;                   // 200 Hz beeps
};

void PrintTo(const SizeCase &c, std::ostream *os) {
    *os << c.name;
}

// clang-format off
const SizeCase SizeCases[] = {
    {"Longer",                   {"20", Enter},                  20,  nullptr, 0},
    {"ShorterConfirmed",         {"10", Enter, "y"},             10,  "5032 - Note Data May be Lost!", 0},
    {"ShorterRefused",           {"10", Enter, "n"},             16,  "5032 - Note Data May be Lost!", 0},
    {"AboveTheMostThenTheMost",  {"300", Enter, "z", "255", Enter}, 255, "5031 - Note Size Greater than Max. (255)!", 2},
    {"Zero",                     {"0", Enter},                   16,  nullptr, 0},
    {"EmptyField",               {Enter},                        16,  nullptr, 0},
    {"FourthDigitReplacesThird", {"1234", Enter},                124, nullptr, 2},
    {"BackspaceThenADigit",      {"12", Backspace, "5", Enter, "y"}, 15, "5032 - Note Data May be Lost!", 0},
    {"TheSteppedOverDigitStays", {"12", Backspace, Enter, "y"},  12,  "5032 - Note Data May be Lost!", 0},
    {"BackspaceAtTheStart",      {Backspace, "17", Enter},       17,  nullptr, 1},
    {"OtherKeysAreIgnored",      {"2", "a", Up, "x", "0", Enter}, 20, nullptr, 0},
    {"TheSizeInUse",             {"16", Enter},                  16,  nullptr, 0},
    {"Esc",                      {"20", Esc},                    16,  nullptr, 0},
};
// clang-format on

struct NoteSizeCases : NoteSize, ::testing::WithParamInterface<SizeCase> {};

TEST_P(NoteSizeCases, TheNextSaveWritesTheNewLength) {
    const SizeCase &c = GetParam();
    SessionResult r = run_session(script(c.keys));
    bool seen = false;
    for (const ScreenSnapshot &s : r.screens)
        seen =
            seen || (c.message &&
                     s.text(20, 11, static_cast<int>(std::string(c.message).size())) == c.message);
    EXPECT_EQ(seen, c.message != nullptr);
    EXPECT_EQ(std::count(r.beeps.begin(), r.beeps.end(), 200), c.refused);
    // The list behind shows the new note window: the triangle after it, when it fits.
    const ScreenSnapshot &after = r.screens.back();
    if (c.size <= 59) {
        EXPECT_EQ(after.ch(17 + c.size + 1, 3), 17) << c.size;
    }
    EXPECT_EQ(after.text(17, 3, std::min(c.size, 16)), Long.substr(0, std::min(c.size, 16)));
    EXPECT_EQ(dir.read("TAMRO###.DB"), saved(c.size));
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteSizeCases, ::testing::ValuesIn(SizeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(NoteSize, ALongerSizeThenF2WritesTheNewHeaderAndRecordLength) {
    // The editor's cursor elsewhere first; the change puts it on the first note cell.
    std::string after_f2;
    SessionResult r =
        run_session({Down, Right, Esc, "o", Down, Down, Enter, "40", Enter, Esc, "x", F2, Home},
                    [&](std::size_t key, const ScreenSnapshot &) {
                        if (key == 12) after_f2 = dir.read("TAMRO###.DB");
                    });
    EXPECT_EQ(r.screens[10].cursor_column, 17);
    EXPECT_EQ(r.screens[10].cursor_row, 3);
    // Every record, the database's own among them.
    EXPECT_EQ(after_f2, db_header(40, 1) + note_record(Alpha, "x" + Long.substr(1), 40) +
                            note_record(Beta, "short", 40) +
                            note_record("TAMRO###.DB" + std::string(1, '\0'), "", 40));
}

TEST_F(NoteSize, NoMemory) {
    // For the box: 0020 and nothing changes. For the new table: 0020, the table as it was.
    for (int after : {0, 1}) {
        SCOPED_TRACE(after);
        std::vector<std::string> keys =
            after == 0 ? std::vector<std::string>{"z"} : std::vector<std::string>{"20", Enter, "z"};
        const std::size_t fail_at = after == 0 ? 4 : 6;
        SessionResult r = run_session(script(keys), [&](std::size_t key, const ScreenSnapshot &) {
            if (key == fail_at) mem_fail_after(0);
        });
        EXPECT_EQ(r.screens[fail_at + 1].text(20, 11, 33), "0020 - Not Enough Memory for this");
        EXPECT_EQ(dir.read("TAMRO###.DB"), saved(16));
    }
}

} // namespace
} // namespace tvx::test
