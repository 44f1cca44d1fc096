// The real binary in a real terminal: tmux runs it, send-keys types, capture-pane reads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/session_fixture.h"
#include "support/real_component.h"
#include "support/tmux.h"

namespace tvx::test {
namespace {

struct RealTerminal : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        REQUIRE_REAL("tmux", tmux_missing());
        dir.mkdir("work");
        write_three_files(dir, "work");
    }
    // Runs the program in the directory between two stty reads, then waits; EXIT= is shown once
    // the second read is written. limits: a ulimit command for the program alone.
    std::string command(const std::string &limits = "") const {
        return "cd " + shell_quote(dir.sub("work")) +
               " && echo BEFORE-RUN && stty -a > ../stty.before && sh -c 'echo $$ > ../tvx.pid; " +
               limits + " exec \"$0\"' " + shell_quote(tamrovex_binary()) +
               "; status=$?; stty -a > ../stty.after; echo EXIT=$status; sleep 60";
    }
};

TEST_F(RealTerminal, LogoMainScreenQuitAndTheTerminalComesBack) {
    Tmux t(command());
    ASSERT_TRUE(t.wait_for("T A M R O V E X")) << t.screen_text();
    EXPECT_NE(t.screen_text().find("Version 3.01"), std::string::npos);
    ASSERT_TRUE(t.wait_for("Esc-Menu")) << t.screen_text();
    ASSERT_TRUE(t.wait_gone("Version 3.01")) << t.screen_text();
    // The list is drawn once the notes are matched (and the state recorded).
    ASSERT_TRUE(t.wait_for("ALPHA   .TXT")) << t.screen_text();

    std::vector<std::string> lines = t.screen();
    ASSERT_GE(lines.size(), 25u);
    EXPECT_NE(lines[0].find("File"), std::string::npos);
    EXPECT_NE(lines[0].find("TAMROVEX Plus"), std::string::npos);
    EXPECT_EQ(lines[1].substr(0, 3), "╒");
    // The list: name field at columns 2-13, the triangle at 15, the note window after it.
    EXPECT_EQ(lines[3].substr(0, 3 + 1 + 12), "│ ALPHA   .TXT");
    EXPECT_NE(lines[3].find("►"), std::string::npos);
    EXPECT_EQ(lines[4].substr(0, 3 + 1 + 12), "│ BETA    .DOC");
    EXPECT_EQ(lines[5].substr(0, 3 + 1 + 6), "│ README");
    EXPECT_NE(lines[24].find(dir.sub("work").substr(0, 40)), std::string::npos);

    t.send({"Escape"});
    ASSERT_TRUE(t.wait_for("Esc-Edit"));
    t.send({"Left", "Enter"});
    ASSERT_TRUE(t.wait_for("Exit  TAMROVEX ?")) << t.screen_text();
    t.send({"y"});
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen_text();
    // The normal screen is back with what the shell had written, and the modes are as before.
    EXPECT_NE(t.screen_text().find("BEFORE-RUN"), std::string::npos);
    EXPECT_EQ(t.screen_text().find("TAMROVEX Plus"), std::string::npos);
    EXPECT_EQ(dir.read("stty.before"), dir.read("stty.after"));
    EXPECT_FALSE(dir.exists("work/TAMRO###.DB")); // nothing typed, nothing saved
}

TEST_F(RealTerminal, TypedNoteIsSavedAndShownAgain) {
    {
        Tmux t(command());
        ASSERT_TRUE(t.wait_for("Esc-Menu", 15000));
        t.send({"Hi", "F2", "Escape", "Left", "Enter"});
        ASSERT_TRUE(t.wait_for("Exit  TAMROVEX ?")) << t.screen_text();
        t.send({"y"});
        ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen_text();
    }
    // Header (NoteSize 16, SortOrder 1) and the one record with a note.
    std::string expected = std::string("\x10\x01") + "ALPHA   .TXT" + std::string(1, '\0') + "Hi" +
                           std::string(14, ' ');
    EXPECT_EQ(dir.read("work/TAMRO###.DB"), expected);

    Tmux again(command());
    ASSERT_TRUE(again.wait_for("Esc-Menu", 15000));
    std::vector<std::string> lines = again.screen();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_NE(lines[3].find("► Hi"), std::string::npos) << lines[3];
    // Quit before the directory goes, so no hang-up save races its removal.
    again.send({"Escape", "Left", "Enter"});
    ASSERT_TRUE(again.wait_for("Exit  TAMROVEX ?")) << again.screen_text();
    again.send({"y"});
    EXPECT_TRUE(again.wait_for("EXIT=0")) << again.screen_text();
}

TEST_F(RealTerminal, SigtermSavesAndRestores) {
    Tmux t(command());
    ASSERT_TRUE(t.wait_for("Esc-Menu", 15000));
    t.send({"Note"});
    std::system(("kill -TERM $(cat " + shell_quote(dir.sub("tvx.pid")) + ")").c_str());
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen_text();
    EXPECT_NE(dir.read("work/TAMRO###.DB").find("Note"), std::string::npos);
    EXPECT_EQ(dir.read("stty.before"), dir.read("stty.after"));
}

TEST_F(RealTerminal, ASaveBeyondTheFileSizeLimitFailsAndTheProgramGoesOn) {
    Tmux t(command("ulimit -f 0;"));
    ASSERT_TRUE(t.wait_for("Esc-Menu", 15000));
    t.send({"Hi", "F2"});
    ASSERT_TRUE(t.wait_for("1011 - Error While Saving Notes !")) << t.screen_text();
    // The limit keeps the state database from being made too: said once, after the save's box.
    t.send({"Escape"});
    ASSERT_TRUE(t.wait_for("the state directory cannot be used")) << t.screen_text();
    t.send({"Escape", "Escape", "Left", "Enter"});
    ASSERT_TRUE(t.wait_for("Exit  TAMROVEX ?")) << t.screen_text();
    t.send({"y"});
    ASSERT_TRUE(t.wait_for("1011 - Error While Saving Notes !")) << t.screen_text();
    t.send({"Escape"});
    ASSERT_TRUE(t.wait_for("0016 - Notes Not Saved ! Exit Anyway ?")) << t.screen_text();
    // Ending all the same tries to keep the notes in a recovery file, which the limit refuses
    // too: standard error says they are lost, and the status says the notes were not saved.
    t.send({"y"});
    ASSERT_TRUE(t.wait_for("EXIT=3")) << t.screen_text();
    EXPECT_NE(t.screen_text().find("they are lost"), std::string::npos) << t.screen_text();
    EXPECT_EQ(dir.read("stty.before"), dir.read("stty.after"));
    EXPECT_FALSE(dir.exists("work/TAMRO###.DB"));
}

TEST_F(RealTerminal, StoppedAndBroughtBackWithFgInAnInteractiveShell) {
    Tmux t("cd " + shell_quote(dir.sub("work")) +
           " && PS1='READY> ' exec bash --norc --noprofile -i");
    ASSERT_TRUE(t.wait_for("READY>")) << t.screen_text();
    t.send({"stty -a > ../stty.before; sh -c 'echo $$ > ../tvx.pid; exec \"$0\"' " +
                shell_quote(tamrovex_binary()),
            "Enter"});
    ASSERT_TRUE(t.wait_for("Esc-Menu", 15000)) << t.screen_text();
    t.send({"Hi"});
    std::system(("kill -TSTP $(cat " + shell_quote(dir.sub("tvx.pid")) + ")").c_str());
    // The shell has its terminal back: the normal screen, where it says the job stopped.
    ASSERT_TRUE(t.wait_for("Stopped")) << t.screen_text();
    EXPECT_EQ(t.pane("#{alternate_on}"), "0");
    t.send({"fg", "Enter"});
    // Drawn again whole, raw again: Enter goes to the next note instead of typing a line feed.
    ASSERT_TRUE(t.wait_for("► Hi")) << t.screen_text();
    EXPECT_NE(t.screen_text().find("Esc-Exit"), std::string::npos) << t.screen_text();
    EXPECT_EQ(t.pane("#{alternate_on}"), "1");
    t.send({"Enter", "X", "F2", "Escape", "Left", "Enter"});
    ASSERT_TRUE(t.wait_for("Exit  TAMROVEX ?")) << t.screen_text();
    t.send({"y"});
    ASSERT_TRUE(t.wait_gone("Esc-Menu")) << t.screen_text();
    // The quotes keep the typed line from showing DONE before the shell has run it.
    t.send({"stty -a > ../stty.after; echo DO''NE", "Enter"});
    ASSERT_TRUE(t.wait_for("DONE")) << t.screen_text();
    EXPECT_EQ(dir.read("stty.before"), dir.read("stty.after"));
    std::string record = std::string(1, '\0');
    EXPECT_EQ(dir.read("work/TAMRO###.DB"), std::string("\x10\x01") + "ALPHA   .TXT" + record +
                                                "Hi" + std::string(14, ' ') + "BETA    .DOC" +
                                                record + "X" + std::string(15, ' '));
}

TEST_F(RealTerminal, SignalDuringTheLogoEndsTheProgramAtOnce) {
    Tmux t(command());
    ASSERT_TRUE(t.wait_for("T A M R O V E X")) << t.screen_text();
    std::system(("kill -QUIT $(cat " + shell_quote(dir.sub("tvx.pid")) + ")").c_str());
    // Well before the logo's 2.5 s are over.
    ASSERT_TRUE(t.wait_for("EXIT=0", 1500)) << t.screen_text();
    EXPECT_EQ(dir.read("stty.before"), dir.read("stty.after"));
}

} // namespace
} // namespace tvx::test
