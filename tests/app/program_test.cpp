// Start-up in directories of their own: no files, hostile names, colours from the files.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/terminal_emulator.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

TEST(StartUp, EmptyDirectoryShowsNoFilesAndEnds) {
    TempDir dir;
    dir.mkdir("sub"); // a sub-directory is not a file
    SessionResult r = run_session({"x"});
    ASSERT_GE(r.screens.size(), 1u);
    EXPECT_EQ(r.screens[0].text(20, 11, 41), "1032 - No Files Found in this Directory !");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.final_screen.text(0, 12, 80), std::string(80, ' '));
    EXPECT_FALSE(dir.exists("TAMRO###.DB"));
}

TEST(StartUp, HostileFileNamesReachTheTerminalOnlyAsGlyphs) {
    TempDir dir;
    const std::vector<std::string> names = {"esc\x1b[2Jclear",     "bell\x07",
                                            "bad\xff\xfeutf8.txt", "tab\there",
                                            std::string(200, 'n'), "cr\rlf\nname"};
    for (const std::string &n : names)
        dir.write(n, "x");
    HeadlessTerminal &term = fresh_program({keys::Home});
    term.keep_output = true;
    Emulator screen;
    std::string why;
    bool matched = false;
    ScreenSnapshot listed;
    term.on_key_read = [&](std::size_t, const ScreenSnapshot &s) {
        screen.feed(term.output);
        term.output.clear();
        matched = screen.shows(s.cells.data(), why);
        listed = s;
    };
    EXPECT_EQ(run_program(), 0);
    screen.feed(term.output); // and the way out
    EXPECT_TRUE(screen.error.empty()) << screen.error;
    EXPECT_TRUE(matched) << why;
    // Every file listed under a name of plain printable characters.
    for (int row = 3; row < 3 + static_cast<int>(names.size()); ++row) {
        for (int column = 2; column < 14; ++column) {
            std::uint8_t c = listed.ch(column, row);
            EXPECT_TRUE(c == 0 || (c >= 0x21 && c < 0x7F) || c == ' ') << row << "," << column;
        }
        EXPECT_NE(listed.ch(2, row), ' ') << row;
    }
}

TEST(StartUp, ColoursOfTheConfigurationAndTheDatabaseHeaderAreTaken) {
    TempDir dir;
    dir.write("one.c", "1");
    dir.write("two.a", "2");
    dir.write("six.b", "3");
    // Colours: Constant 1/14, Border 2/15, Text 4/3, Messages, Primary 6/10, Secondary.
    std::string cfg(133, '\0');
    auto word = [&](int offset, int value) {
        cfg[offset] = static_cast<char>(value & 0xFF);
        cfg[offset + 1] = static_cast<char>(value >> 8);
    };
    word(65, 1);
    word(67, 16);
    const int colours[12] = {1, 14, 2, 15, 4, 3, 0, 7, 6, 11, 0, 7};
    for (int i = 0; i < 12; ++i)
        word(69 + 2 * i, colours[i]);
    for (int i = 0; i < 18; ++i)
        word(93 + 2 * i, 32);
    word(131, 1);
    dir.write("TAMRO###.CFG", cfg);
    // The database says NoteSize 8, sorted by extension.
    dir.write("TAMRO###.DB", std::string("\x08\x03", 2));
    SessionResult r = run_session({keys::Home});
    const ScreenSnapshot &s = r.screens[0];
    EXPECT_EQ(s.attr(67, 0), 14 + 16 * 1);  // product title in ConstantColor
    EXPECT_EQ(s.attr(40, 24), 15 + 16 * 2); // background in BorderColor
    EXPECT_EQ(s.attr(2, 3), 3 + 16 * 4);    // names in TextColor
    EXPECT_EQ(s.attr(0, 1), 11 + 16 * 6);   // frame in PrimaryWindowColor
    // By extension: TWO.A, SIX.B, ONE.C; note window of 8 cells, then the left triangle.
    EXPECT_EQ(s.text(2, 3, 12), "TWO     .A" + std::string(2, '\0'));
    EXPECT_EQ(s.text(2, 4, 3), "SIX");
    EXPECT_EQ(s.text(2, 5, 3), "ONE");
    EXPECT_EQ(s.ch(26, 3), 17);
}

} // namespace
} // namespace tvx::test
