// The real binary in tmux while a print waits for the spooler: keys typed meanwhile do not
// answer the box that follows, and a SIGTERM gives the print up at once, not after the
// spooler's timeout; standard error says so, and the program ends as SIGTERM ends it, the
// notes saved.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/fake_lp.h"
#include "support/real_component.h"
#include "support/test_support.h"
#include "support/tmux.h"

namespace tvx::test {
namespace {

TEST(PrintWaitInATerminal, SigtermWhileTheSpoolerHangsEndsTheProgramAtOnce) {
    REQUIRE_REAL("tmux", tmux_missing());
    TempDir dir;
    dir.mkdir("work");
    dir.write("work/alpha.txt", "a");
    FakeLp lp(std::string(FakeLp::Records) + "; touch \"$d/waiting\"; exec sleep 60");
    std::string command = "cd " + shell_quote(dir.sub("work")) + " && PATH=" + shell_quote(lp.dir) +
                          ":$PATH sh -c 'echo $$ > ../tvx.pid; exec \"$0\" " +
                          "2> ../stderr.txt' " + shell_quote(tamrovex_binary()) +
                          "; echo EXIT=$?; sleep 60";
    Tmux t(command);
    ASSERT_TRUE(t.wait_for("Esc-Menu", 15000)) << t.screen_text();
    t.send({"Kept", "Escape", "p", "Down", "Enter"});
    const std::string waiting = lp.dir + "/waiting"; // lp has the whole job and hangs
    for (int i = 0; i < 200 && access(waiting.c_str(), F_OK) != 0; ++i)
        usleep(50000);
    ASSERT_EQ(access(waiting.c_str(), F_OK), 0) << t.screen_text();
    ASSERT_TRUE(t.wait_for(" Printing ")) << t.screen_text();
    auto signalled = std::chrono::steady_clock::now();
    std::system(("kill -TERM $(cat " + shell_quote(dir.sub("tvx.pid")) + ")").c_str());
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen_text();
    // The spooler's own timeout is 20 s; a quarter of a second and the screen's poll are the
    // most a signal should wait.
    // A bound well below it, for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(8));
    EXPECT_EQ(dir.read("stderr.txt"),
              "tamrovex: the print was abandoned: the program had to end before lp had taken it\n");
    EXPECT_NE(dir.read("work/TAMRO###.DB").find("Kept"), std::string::npos);
}

TEST(PrintWaitInATerminal, KeysTypedDuringTheWaitDoNotAnswerTheFailureBox) {
    REQUIRE_REAL("tmux", tmux_missing());
    TempDir dir;
    dir.write("alpha.txt", "a");
    // lp fails once the test has typed its keys (it makes the file "typed").
    FakeLp lp(std::string(FakeLp::Records) +
              "; touch \"$d/waiting\"; while [ ! -e \"$d/typed\" ]; do sleep 0.05; done; exit 1");
    Tmux t("cd " + shell_quote(dir.path) + " && PATH=" + shell_quote(lp.dir) + ":$PATH " +
           shell_quote(tamrovex_binary()) + "; sleep 60");
    ASSERT_TRUE(t.wait_for("Esc-Menu", 15000)) << t.screen_text();
    t.send({"Escape", "p", "Down", "Enter"});
    const std::string waiting = lp.dir + "/waiting";
    for (int i = 0; i < 200 && access(waiting.c_str(), F_OK) != 0; ++i)
        usleep(50000);
    t.send({"x", "Enter", "Escape"}, 50); // typed while lp still has the job
    std::ofstream(lp.dir + "/typed").put('\n');
    ASSERT_TRUE(t.wait_for("Critical Error")) << t.screen_text();
    usleep(500000);
    EXPECT_NE(t.screen_text().find("0002 - Drive / Printer Not Ready !"), std::string::npos)
        << t.screen_text();
    t.send({"z"});
    EXPECT_TRUE(t.wait_gone("Critical Error")) << t.screen_text();
}

} // namespace
} // namespace tvx::test
