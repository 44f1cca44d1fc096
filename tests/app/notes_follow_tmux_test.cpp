// The real binary in tmux: a noted file moved by another program into the directory listed
// keeps its note there, and the program says so once, in the notes area's message box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/real_component.h"
#include "support/test_support.h"
#include "support/tmux.h"

namespace tvx::test {
namespace {

TEST(NotesFollowScreen, AMovedFileShowsItsNoteAndTheMessageOnce) {
    REQUIRE_REAL("tmux", tmux_missing());
    TempDir dir;
    dir.mkdir("letters");
    dir.mkdir("archive");
    dir.write("letters/a.txt", "a");
    dir.write("letters/b.txt", "b");
    dir.write("archive/z.txt", "z");
    const std::string bin = shell_quote(tamrovex_binary());
    ASSERT_EQ(std::system(("cd " + shell_quote(dir.path) + " && " + bin +
                           " --note letters/a.txt \"moved note\" && " + bin +
                           " --note letters/b.txt \"moved too\" && mv letters/a.txt letters/b.txt "
                           "archive/")
                              .c_str()),
              0);
    Tmux t("cd " + shell_quote(dir.sub("archive")) + " && " + bin + "; echo EXIT=$?; sleep 60");
    ASSERT_TRUE(t.wait_for("Followed", 15000)) << t.screen_text();
    std::vector<std::string> lines = t.screen();
    ASSERT_GE(lines.size(), 15u);
    // The message box over the list: the count, said once for the two files.
    EXPECT_NE(lines[9].find("╓──────────── Error / Warnings ─"), std::string::npos) << lines[9];
    EXPECT_NE(lines[11].find("║ 1015 - 2 Notes Followed Their Files !     ║"), std::string::npos)
        << lines[11];
    EXPECT_NE(lines[13].find("║          Press key to continue !          ║"), std::string::npos)
        << lines[13];
    t.send({"Enter"});
    ASSERT_TRUE(t.wait_gone("Followed")) << t.screen_text();
    ASSERT_TRUE(t.wait_for("moved too")) << t.screen_text();
    lines = t.screen();
    EXPECT_NE(lines[3].find("A       .TXT ► moved note"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("B       .TXT ► moved too"), std::string::npos) << lines[4];
    t.send({"Escape", "q", "Enter", "y"});
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen_text();
    EXPECT_NE(dir.read("archive/TAMRO###.DB").find("moved note"), std::string::npos);
}

} // namespace
} // namespace tvx::test
