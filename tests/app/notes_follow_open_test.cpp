// The real binary full screen in tmux while other programs (the test) rename, move or delete its
// files: a file renamed or moved after the load keeps its note at Quit, F2, F3 and a hang-up;
// Utilities, Delete keeps the note in the lost-and-found until the file is back; a note cleared
// where it followed stays cleared.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/real_component.h"
#include "support/real_program.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

struct NotesFollowOpen : ::testing::Test {
    TempDir dir;
    int runs = 0;
    void SetUp() override {
        REQUIRE_REAL("tmux", tmux_missing());
        dir.mkdir("a");
        dir.mkdir("b");
        dir.write("a/x.txt", "x");
        dir.write("a/y.txt", "y");
        dir.write("b/z.txt", "z");
    }
    // A script-mode run of the binary in the temporary folder: its status and standard output.
    Outcome run(const std::vector<std::string> &args) {
        const std::string out = dir.sub("out-" + std::to_string(runs++));
        std::string command =
            "cd " + shell_quote(dir.path) + " && " + shell_quote(tamrovex_binary());
        for (const std::string &a : args)
            command += " " + shell_quote(a);
        command += " </dev/null >" + shell_quote(out) + " 2>/dev/null";
        Outcome r;
        int w = std::system(command.c_str());
        r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
        r.out = dir.read("out-" + std::to_string(runs - 1));
        unlink(out.c_str());
        return r;
    }
    void note(const std::string &file, const std::string &text) {
        ASSERT_EQ(run({"--note", file, text}).status, 0) << file;
    }
    // The program full screen in a (or another folder), its notes loaded.
    std::unique_ptr<RealProgram> start(const std::string &folder = "a") {
        const std::string tag = std::to_string(runs++);
        auto p = std::make_unique<RealProgram>(dir.sub(folder), dir.state, dir.sub("pid" + tag),
                                               dir.sub("err" + tag));
        EXPECT_TRUE(p->ready()) << p->tmux.screen_text();
        return p;
    }
    void mv(const std::string &from, const std::string &to) {
        ASSERT_EQ(rename(dir.sub(from).c_str(), dir.sub(to).c_str()), 0) << from;
    }
};

// Renamed in place or moved to another directory after the program loaded, then each way the
// program saves on leaving (or on the way): the file's new name shows the note, nothing is lost.
TEST_F(NotesFollowOpen, RenamedOrMovedWhileOpenKeepsItsNote) {
    enum class End { Quit, F2, F3, HangUp };
    struct Case {
        const char *what;
        const char *to; // from a/x.txt
        End end;
    };
    const Case cases[] = {
        {"renamed, Quit", "a/x2.txt", End::Quit},
        {"moved to b, F2", "b/x.txt", End::F2},
        {"renamed, F3 to b", "a/x2.txt", End::F3},
        {"moved to b, hang-up", "b/x.txt", End::HangUp},
        {"renamed, hang-up", "a/x2.txt", End::HangUp},
        {"moved to b, Quit", "b/x.txt", End::Quit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const char *f : {"a/TAMRO###.DB", "b/TAMRO###.DB", "a/x2.txt", "b/x.txt"})
            unlink(dir.sub(f).c_str());
        dir.write("a/x.txt", "x");
        ASSERT_EQ(std::system(("rm -rf " + shell_quote(dir.state + "/tamrovex")).c_str()), 0);
        note("a/x.txt", "x's note");
        note("a/y.txt", "y's note");
        auto program = start();
        ASSERT_TRUE(program->tmux.wait_for("x's note")) << program->tmux.screen_text();
        mv("a/x.txt", c.to);
        switch (c.end) {
        case End::Quit: ASSERT_TRUE(program->quit()) << program->tmux.screen_text(); break;
        case End::F2:
            // Something to save (y's note: the rows are TAMRO###.DB, X.TXT, Y.TXT), then F2;
            // Quit afterwards has nothing left to save.
            program->tmux.send({"Down", "Down", "Y"});
            ASSERT_TRUE(program->tmux.wait_for("Y's note")) << program->tmux.screen_text();
            program->tmux.send({"F2"});
            ASSERT_TRUE(wait_until(
                [&] { return dir.read("a/TAMRO###.DB").find("Y's") != std::string::npos; }));
            ASSERT_TRUE(program->quit()) << program->tmux.screen_text();
            break;
        case End::F3:
            program->tmux.send({"F3"});
            ASSERT_TRUE(program->tmux.wait_for("Enter New Path Name"))
                << program->tmux.screen_text();
            program->tmux.send({"/../b", "Enter"});
            ASSERT_TRUE(program->tmux.wait_for("Z       .TXT")) << program->tmux.screen_text();
            ASSERT_TRUE(program->quit()) << program->tmux.screen_text();
            break;
        case End::HangUp: program->signal(SIGHUP); break;
        }
        EXPECT_EQ(program->exit_status(), 0) << program->tmux.screen_text() << program->err();
        const std::string to = c.to;
        const std::string folder = to.substr(0, 1), name = to.substr(2);
        EXPECT_NE(run({"--list", folder}).out.find(name + "\tx's note\n"), std::string::npos)
            << run({"--list", folder}).out;
        EXPECT_EQ(run({"--list", "a"}).out.find("x.txt\t"), std::string::npos);
        EXPECT_EQ(run({"--lost"}).out, "");
    }
}

// A file deleted while the program is open: its note is kept under the file's own path, which
// --forget names.
TEST_F(NotesFollowOpen, AFileGoneWhileOpenIsKeptUnderItsPath) {
    note("a/x.txt", "x's note");
    auto program = start();
    ASSERT_EQ(unlink(dir.sub("a/x.txt").c_str()), 0);
    ASSERT_TRUE(program->quit()) << program->tmux.screen_text();
    EXPECT_EQ(program->exit_status(), 0) << program->err();
    EXPECT_EQ(run({"--lost"}).out.rfind(dir.sub("a/x.txt") + "\tx's note\t", 0), 0u)
        << run({"--lost"}).out;
    EXPECT_EQ(run({"--lost", "--forget", "a/x.txt"}).status, 0);
    EXPECT_EQ(run({"--lost"}).out, "");
}

// Utilities, Delete: the row stays as "< Deleted >", the note goes to the lost-and-found at
// once and stays there past the save; the file restored under its name has it again.
TEST_F(NotesFollowOpen, DeleteKeepsTheNoteUntilTheFileIsBack) {
    note("a/x.txt", "x's note");
    note("a/y.txt", "y's note");
    auto program = start();
    // X.TXT, the row after TAMRO###.DB.
    program->tmux.send({"Down", "Escape", "u", "Enter"});
    ASSERT_TRUE(program->tmux.wait_for("OK to Delete File")) << program->tmux.screen_text();
    program->tmux.send({"y"});
    ASSERT_TRUE(program->tmux.wait_for("< Deleted >")) << program->tmux.screen_text();
    EXPECT_FALSE(dir.exists("a/x.txt"));
    const std::string kept = dir.sub("a/x.txt") + "\tx's note\t";
    EXPECT_EQ(run({"--lost"}).out.rfind(kept, 0), 0u) << run({"--lost"}).out;
    // The menu bar is still up after Delete: Quit is "q" there.
    program->tmux.send({"q", "Enter"});
    ASSERT_TRUE(program->tmux.wait_for("Exit  TAMROVEX ?")) << program->tmux.screen_text();
    program->tmux.send({"y"});
    EXPECT_EQ(program->exit_status(), 0) << program->err();
    EXPECT_EQ(run({"--lost"}).out.rfind(kept, 0), 0u) << run({"--lost"}).out;
    EXPECT_EQ(run({"--list", "a"}).out, "y.txt\ty's note\n");
    // Back from the trash: a new file under the old name.
    dir.write("a/x.txt", "x");
    EXPECT_EQ(run({"--list", "a"}).out, "x.txt\tx's note\ny.txt\ty's note\n");
    EXPECT_EQ(run({"--lost"}).out, "");
}

// A note that followed, cleared full screen before its old directory was saved, stays cleared:
// no "1015" at the next start, nothing in the lost-and-found.
TEST_F(NotesFollowOpen, AClearedNoteStaysCleared) {
    note("a/x.txt", "n");
    mv("a/x.txt", "b/x.txt");
    {
        auto program = start("b");
        ASSERT_TRUE(program->tmux.wait_for("Followed")) << program->tmux.screen_text();
        program->tmux.send({"Enter"});
        ASSERT_TRUE(program->tmux.wait_gone("Followed")) << program->tmux.screen_text();
        ASSERT_TRUE(program->tmux.wait_for("X       .TXT ► n")) << program->tmux.screen_text();
        program->tmux.send({"DC"});
        ASSERT_TRUE(program->tmux.wait_gone("X       .TXT ► n")) << program->tmux.screen_text();
        ASSERT_TRUE(program->quit()) << program->tmux.screen_text();
        EXPECT_EQ(program->exit_status(), 0) << program->err();
    }
    note("a/y.txt", "saved"); // a's save drops x's record
    auto again = start("b");
    ASSERT_TRUE(again->tmux.wait_for("X       .TXT ►")) << again->tmux.screen_text();
    EXPECT_EQ(again->tmux.screen_text().find("Followed"), std::string::npos);
    EXPECT_EQ(again->tmux.screen_text().find("X       .TXT ► n"), std::string::npos);
    ASSERT_TRUE(again->quit()) << again->tmux.screen_text();
    EXPECT_EQ(again->exit_status(), 0);
    EXPECT_EQ(run({"--list", "b"}).out, "");
    EXPECT_EQ(run({"--lost"}).out, "");
}

// The state directory was fine at the load and cannot be used by the save (replaced by a
// regular file, or made unwritable): the save says so in a box, once a run, and drops nothing;
// with the state back, the next save keeps the gone file's note in the lost-and-found.
TEST_F(NotesFollowOpen, AStateDirectoryLostBeforeTheSaveIsSaidOnce) {
    const std::string state = dir.state + "/tamrovex";
    struct Case {
        const char *what;
        std::function<void()> spoil, mend;
        bool as_root; // root writes into any folder: nothing to say then
    };
    const Case cases[] = {
        {"replaced by a regular file",
         [&] {
             ASSERT_EQ(rename(state.c_str(), (state + ".away").c_str()), 0);
             std::ofstream(state) << "not a directory";
         },
         [&] {
             ASSERT_EQ(unlink(state.c_str()), 0);
             ASSERT_EQ(rename((state + ".away").c_str(), state.c_str()), 0);
         },
         true},
        {"made unwritable", [&] { ASSERT_EQ(chmod((state + "/follow").c_str(), 0500), 0); },
         [&] { ASSERT_EQ(chmod((state + "/follow").c_str(), 0700), 0); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.as_root && geteuid() == 0) continue;
        dir.write("a/x.txt", "x");
        note("a/x.txt", "x's note");
        note("a/y.txt", "y's note");
        auto program = start();
        ASSERT_TRUE(program->tmux.wait_for("x's note")) << program->tmux.screen_text();
        c.spoil();
        ASSERT_EQ(unlink(dir.sub("a/x.txt").c_str()), 0);
        program->tmux.send({"F2"});
        ASSERT_TRUE(program->tmux.wait_for("the state directory cannot be used"))
            << program->tmux.screen_text();
        program->tmux.send({"Enter"});
        ASSERT_TRUE(program->tmux.wait_gone("the state directory cannot be used"))
            << program->tmux.screen_text();
        // Change Path saves first: had it a box, the prompt would wait for its key.
        program->tmux.send({"F3"});
        ASSERT_TRUE(program->tmux.wait_for("Enter New Path Name")) << program->tmux.screen_text();
        EXPECT_FALSE(program->shows("cannot be used")) << program->tmux.screen_text();
        program->tmux.send({"Escape"});
        ASSERT_TRUE(program->tmux.wait_gone("Enter New Path Name")) << program->tmux.screen_text();
        ASSERT_TRUE(program->quit()) << program->tmux.screen_text();
        EXPECT_EQ(program->exit_status(), 0) << program->err();
        EXPECT_NE(dir.read("a/TAMRO###.DB").find("x's note"), std::string::npos);
        c.mend();
        note("a/y.txt", "saved");
        EXPECT_EQ(run({"--lost"}).out.rfind(dir.sub("a/x.txt") + "\tx's note\t", 0), 0u)
            << run({"--lost"}).out;
        ASSERT_EQ(run({"--lost", "--forget", "a/x.txt"}).status, 0);
    }
}

} // namespace
} // namespace tvx::test
