// The real binary in tmux: Change Path there and back, Note Size then F2, Save Options to a
// typed path; the files they leave, byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/real_component.h"
#include "support/session_files.h"
#include "support/test_support.h"
#include "support/tmux.h"

namespace tvx::test {
namespace {

// Name fields as the database stores them: an eight-character name padded with blanks, the dot and
// extension, then NULs up to 12 bytes, so 10 characters take two NULs here. The NULs are appended
// as separate strings because a literal turned into a std::string ends at its first NUL.
const std::string One = "ONE     .C" + std::string(2, '\0'),
                  Two = "TWO     .A" + std::string(2, '\0');
// Eleven characters, so a single NUL fills the 12 bytes.
const std::string OwnDb = "TAMRO###.DB" + std::string(1, '\0');

// A parent directory with note size 16 and a subdirectory with note size 8 and its own options
// file, so a change of path has to change both. In each directory only one file starts with a
// record.
struct OptionsInTmux : ::testing::Test {
    TempDir dir;
    std::string work;
    void SetUp() override {
        REQUIRE_REAL("tmux", tmux_missing());
        work = dir.sub("work");
        dir.mkdir("work");
        dir.write("work/alpha.txt", "a");
        dir.write("work/beta.doc", "bb");
        dir.write("work/README", "r");
        dir.write("work/TAMRO###.DB", db_header(16, 1) + note_record(Alpha, "parent", 16));
        dir.mkdir("work/sub");
        dir.write("work/sub/one.c", "1");
        dir.write("work/sub/two.a", "2");
        dir.write("work/sub/TAMRO###.DB", db_header(8, 3) + note_record(One, "sub", 8));
        dir.write("work/sub/TAMRO###.CFG",
                  options_record(work + "/sub/TAMRO###.CFG", 3, 8,
                                 {1, 14, 2, 15, 4, 3, 0, 7, 6, 11, 5, 12}));
    }
    std::string command() const {
        // The sleep keeps the pane alive after the program ends, so that quit() can still read the
        // exit status from the screen.
        return "cd " + shell_quote(work) + " && " + shell_quote(tamrovex_binary()) +
               "; echo EXIT=$?; sleep 60";
    }
    // Backspace n times in one go.
    static void erase(Tmux &t, std::size_t n) {
        std::system(
            ("tmux -L " + t.socket + " send-keys -N " + std::to_string(n) + " BSpace").c_str());
        // No screen text is waited for here, so the pause gives the program time to take the keys
        // before the caller types on.
        usleep(300000);
    }
    // Quit by its hot letter, from the editor or from the menu bar.
    static void quit(Tmux &t, bool from_editor = true) {
        // From the menu bar an Escape would leave it, and the q would not reach the menu.
        if (from_editor) t.send({"Escape"});
        t.send({"q", "Enter"});
        ASSERT_TRUE(t.wait_for("Exit  TAMROVEX ?")) << t.screen_text();
        t.send({"y"});
        // Matches only a zero status; any other runs into the time limit and fails. A failed
        // ASSERT here returns from quit() alone, and the calling test goes on.
        ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen_text();
    }
    // The pane's lines with their colours (SGR sequences).
    static std::vector<std::string> coloured_lines(Tmux &t) {
        std::vector<std::string> lines;
        FILE *p = popen(("tmux -u -L " + t.socket + " capture-pane -e -p").c_str(), "r");
        if (!p) return lines;
        char buf[4096];
        std::string line;
        while (fgets(buf, sizeof buf, p)) {
            // A line longer than the buffer comes in pieces, 5000 bytes as 4095 and 905, and is
            // joined until its newline.
            line += buf;
            if (line.back() != '\n') continue;
            lines.push_back(line);
            line.clear();
        }
        pclose(p);
        return lines;
    }
    // Waits until a file holds the bytes (a save is written while the test watches); the bound
    // only ends a test that failed.
    bool file_becomes(const std::string &name, const std::string &bytes) const {
        for (int waited = 0; waited < 60000; waited += 50) {
            // The whole content is compared, so a file only partly written doesn't match and is
            // read again 50 ms later.
            if (dir.read(name) == bytes) return true;
            usleep(50000);
        }
        return false;
    }
};

TEST_F(OptionsInTmux, ToASubdirectoryWithItsOwnNotesAndColoursAndBackWithDotDot) {
    Tmux t(command());
    ASSERT_TRUE(t.wait_for("Esc-Menu", 15000)) << t.screen_text();
    ASSERT_TRUE(t.wait_for("► parent")) << t.screen_text();
    // Taken before the prompt opens, while the parent's own frame is on the screen.
    const std::vector<std::string> parent_colours = coloured_lines(t);
    // The prompt opens with the path; "/sub" typed after it.
    t.send({"F3"});
    ASSERT_TRUE(t.wait_for("Enter New Path Name")) << t.screen_text();
    EXPECT_NE(t.screen_text().find(work), std::string::npos);
    t.send({"/sub", "Enter"});
    ASSERT_TRUE(t.wait_for("TWO     .A")) << t.screen_text();
    std::vector<std::string> lines = t.screen();
    ASSERT_GE(lines.size(), 25u);
    EXPECT_NE(lines[4].find("ONE     .C"), std::string::npos) << lines[4];
    // The note is padded to 8 characters with a blank on either side, so six blanks follow "sub":
    // the subdirectory's note size is in force, not the parent's 16.
    EXPECT_NE(lines[4].find("► sub      ◄"), std::string::npos) << lines[4];
    EXPECT_NE(lines[24].find(work + "/sub"), std::string::npos) << lines[24];
    // Its options file: the same frame line in other colours.
    const std::vector<std::string> sub_colours = coloured_lines(t);
    ASSERT_GE(parent_colours.size(), 2u);
    ASSERT_GE(sub_colours.size(), 2u);
    EXPECT_NE(sub_colours[1], parent_colours[1]);
    // A note in the subdirectory, then back up.
    t.send({"S", "F3"});
    ASSERT_TRUE(t.wait_for("Enter New Path Name")) << t.screen_text();
    t.send({"/..", "Enter"});
    ASSERT_TRUE(t.wait_for("ALPHA   .TXT")) << t.screen_text();
    ASSERT_TRUE(t.wait_for("► parent")) << t.screen_text();
    // The ".." must be resolved: a path kept as "/sub/.." would still contain "/sub".
    EXPECT_EQ(t.screen_text().find(work + "/sub"), std::string::npos);
    quit(t);
    EXPECT_EQ(dir.read("work/TAMRO###.DB"), db_header(16, 1) + note_record(Alpha, "parent", 16));
    // The "S" went to TWO, which comes first in this list, and was saved without F2. The header
    // keeps its 8 and 3.
    EXPECT_EQ(dir.read("work/sub/TAMRO###.DB"),
              db_header(8, 3) + note_record(Two, "S", 8) + note_record(One, "sub", 8));
}

TEST_F(OptionsInTmux, NoteSizeThenF2WritesTheNewHeaderAndRecordLength) {
    Tmux t(command());
    ASSERT_TRUE(t.wait_for("Esc-Menu", 15000)) << t.screen_text();
    t.send({"Escape", "o", "Down", "Down", "Enter"});
    ASSERT_TRUE(t.wait_for("Current Note Size : 16")) << t.screen_text();
    t.send({"24", "Enter"});
    ASSERT_TRUE(t.wait_gone("Current Note Size")) << t.screen_text();
    t.send({"Escape", "F2"});
    // Every record, 24 note bytes each, in list order.
    const std::string expected = db_header(24, 1) + note_record(Alpha, "parent", 24) +
                                 note_record(Beta, "", 24) + note_record(Readme, "", 24) +
                                 note_record(OwnDb, "", 24);
    // Checked before quitting, so that the save seen is the one F2 made. Files without a note get
    // blank records, the database itself included.
    EXPECT_TRUE(file_becomes("work/TAMRO###.DB", expected)) << dir.read("work/TAMRO###.DB").size();
    quit(t);
}

TEST_F(OptionsInTmux, SaveOptionsWritesTheRecordAtThePathTyped) {
    dir.mkdir("work/opts");
    Tmux t(command());
    ASSERT_TRUE(t.wait_for("Esc-Menu", 15000)) << t.screen_text();
    t.send({"Escape", "o", "Up", "Enter"});
    ASSERT_TRUE(t.wait_for("Press Enter when Ready")) << t.screen_text();
    const std::string shown = work + "/TAMRO###.CFG";
    EXPECT_NE(t.screen_text().find(shown), std::string::npos);
    // The prompt comes filled in, so exactly as many Backspaces as the path has characters empty
    // it.
    erase(t, shown.size());
    t.send({"opts", "Enter"});
    ASSERT_TRUE(t.wait_gone("Press Enter when Ready")) << t.screen_text();
    const std::string written = work + "/opts/TAMRO###.CFG";
    // Only a directory was typed: the file name is added to it, and the record holds the full path
    // of the file it is in.
    EXPECT_TRUE(file_becomes("work/opts/TAMRO###.CFG", options_record(written, 1, 16)))
        << dir.read("work/opts/TAMRO###.CFG").size();
    // A literal length, which holds the format even if the helper that builds the expected record
    // changes.
    EXPECT_EQ(dir.read("work/opts/TAMRO###.CFG").size(), 133u);
    EXPECT_FALSE(dir.exists("work/TAMRO###.CFG"));
    // The menu bar is still active after the prompt, so no Escape is sent first.
    quit(t, false);
}

} // namespace
} // namespace tvx::test
