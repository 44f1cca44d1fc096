// The real binary in tmux: copy a noted file, rename another, delete a third, quit, start again;
// every note stands beside its file.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/real_component.h"
#include "support/test_support.h"
#include "support/tmux.h"
#include "utilities/utilities_fixture.h"

namespace tvx::test {
namespace {

// Runs the program in a terminal on four files and a notes database, and checks that notes move
// with the file names and not with the rows. SetUp writes the directory and command() starts the
// program in it. The program is a process of its own, so the test waits for a text on the screen
// before it sends keys that depend on it. The steps must keep their order, because copying and
// renaming change the sorted list on which the next cursor moves are counted. A second run then
// has to read back what the first one saved.
struct NotesFollowFiles : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        REQUIRE_REAL("tmux", tmux_missing());
        dir.mkdir("work");
        // Each file holds its own name, so the content later tells which file a copied or renamed
        // one came from.
        for (const char *name : {"alpha.txt", "beta.txt", "delta.txt", "gamma.txt"})
            dir.write(std::string("work/") + name, name);
        // delta.txt gets no record, so its note has to stay empty between rows that have one.
        dir.write("work/TAMRO###.DB", DbHeader + db_record("ALPHA   .TXT", "note A") +
                                          db_record("BETA    .TXT", "note B") +
                                          db_record("GAMMA   .TXT", "note C"));
    }
    std::string command() const {
        // echo puts the exit status where wait_for can find it, and sleep keeps the shell from
        // ending before it is read.
        return "cd " + shell_quote(dir.sub("work")) + " && " + shell_quote(tamrovex_binary()) +
               "; echo EXIT=$?; sleep 60";
    }
    // The list rows as the terminal shows them: "ALPHA   .TXT ► note A".
    static std::string row(const std::vector<std::string> &lines, std::size_t i) {
        return i < lines.size() ? lines[i] : std::string();
    }
};

TEST_F(NotesFollowFiles, CopyRenameDeleteQuitAndStartAgain) {
    {
        Tmux t(command());
        ASSERT_TRUE(t.wait_for("Esc-Menu", 15000)) << t.screen_text();
        // Copy ALPHA.TXT (the first record) to COPY.TXT.
        t.send({"Escape", "u", "Down", "Enter"});
        ASSERT_TRUE(t.wait_for("Copy From")) << t.screen_text();
        t.send({"copy.txt", "Enter"});
        ASSERT_TRUE(t.wait_for("COPY    .TXT")) << t.screen_text();
        // Rename BETA.TXT (the second) to RENAMED.TXT.
        t.send({"Escape", "Down", "Escape", "u", "Down", "Down", "Enter"});
        ASSERT_TRUE(t.wait_for("Old Name")) << t.screen_text();
        t.send({"renamed.txt", "Enter"});
        ASSERT_TRUE(t.wait_for("RENAMED .TXT")) << t.screen_text();
        // Delete GAMMA.TXT: ALPHA, COPY, DELTA, GAMMA ...
        t.send({"Escape", "Down", "Down", "Down", "Escape", "u", "Enter"});
        ASSERT_TRUE(t.wait_for("OK to Delete File")) << t.screen_text();
        t.send({"y"});
        ASSERT_TRUE(t.wait_for("< Deleted >")) << t.screen_text();
        t.send({"q", "Enter"});
        ASSERT_TRUE(t.wait_for("Exit  TAMROVEX ?")) << t.screen_text();
        t.send({"y"});
        ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen_text();
    }
    EXPECT_EQ(dir.read("work/COPY.TXT"), "alpha.txt");
    EXPECT_EQ(dir.read("work/RENAMED.TXT"), "beta.txt");
    EXPECT_FALSE(dir.exists("work/beta.txt"));
    EXPECT_FALSE(dir.exists("work/gamma.txt"));

    Tmux again(command());
    ASSERT_TRUE(again.wait_for("Esc-Menu", 15000)) << again.screen_text();
    std::vector<std::string> lines = again.screen();
    // The sorted list is now ALPHA, COPY, DELTA, RENAMED and the database file. The copy carries
    // its source's note, and note B, on row 4 at first, stands on row 6.
    EXPECT_NE(row(lines, 3).find("ALPHA   .TXT ► note A"), std::string::npos) << row(lines, 3);
    EXPECT_NE(row(lines, 4).find("COPY    .TXT ► note A"), std::string::npos) << row(lines, 4);
    EXPECT_NE(row(lines, 5).find("DELTA   .TXT ►       "), std::string::npos) << row(lines, 5);
    EXPECT_NE(row(lines, 6).find("RENAMED .TXT ► note B"), std::string::npos) << row(lines, 6);
    EXPECT_NE(row(lines, 7).find("TAMRO###.DB"), std::string::npos) << row(lines, 7);
    // The whole screen is searched, so the deleted file's note may not turn up beside another file
    // either.
    EXPECT_EQ(again.screen_text().find("note C"), std::string::npos);
    again.send({"Escape", "q", "Enter", "y"});
    EXPECT_TRUE(again.wait_for("EXIT=0")) << again.screen_text();
}

} // namespace
} // namespace tvx::test
