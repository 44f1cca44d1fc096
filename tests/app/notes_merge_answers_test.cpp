// The real program full screen, where a box must be answered about the notes file another
// program changed: the file is looked at again after every answer, a recovery file is written
// once for one table, New merges what it never loaded, and a Quit that ends without saving
// keeps the notes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/notes_merge_cases.h"
#include "app/real_program_session.h"
#include "support/real_component.h"
#include "support/real_program.h"
#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

const std::string Asked = "1016 - Notes File Changed on Disk";
const std::string KeptApart = "1017 - Your Notes Kept in Recovery File";

struct MergeAnswers : RealProgramSession {
    std::string db_bytes() const { return file_bytes(db()); }
    std::vector<std::string> kept_bytes() const {
        std::vector<std::string> out;
        for (const std::string &f : kept())
            out.push_back(file_bytes(f));
        std::sort(out.begin(), out.end());
        return out;
    }
    void new_then(const char *answer, const std::string &file);
    // Another program replaces the file, as an editor saves.
    void other_side(const std::string &bytes) {
        dir.write("work/other.tmp", bytes);
        ASSERT_EQ(std::rename(dir.sub("work/other.tmp").c_str(), db().c_str()), 0);
    }
};

TEST_F(MergeAnswers, ASecondWriteWhileTheQuestionWaitsIsMergedAfterTheAnswer) {
    // ALPHA typed here ("x0") and changed there ("t0"): asked. While the box waits, the other
    // side writes again: BETA changed a second time, README added.
    const std::string first = Header + note_record(Alpha, "t0") + note_record(Beta, "b1");
    const std::string second =
        Header + note_record(Alpha, "t0") + note_record(Beta, "b2") + note_record(Readme, "r2");
    // ALPHA typed, the other side's first write, F2 asked about it, the second write.
    auto asked_then_written_again = [&]() -> std::unique_ptr<RealProgram> {
        auto program = start(Loaded);
        program->tmux.send({"x"});
        if (!program->tmux.wait_for("x0")) return nullptr;
        other_side(first);
        program->tmux.send({"F2"});
        if (!program->tmux.wait_for(Asked)) return nullptr;
        other_side(second);
        return program;
    };
    {
        SCOPED_TRACE("Y: this side's ALPHA, the second write's BETA and README");
        auto program = asked_then_written_again();
        ASSERT_TRUE(program);
        program->tmux.send({"y"});
        // The same clash as asked about: not asked again.
        ASSERT_TRUE(program->tmux.wait_gone(Asked)) << program->tmux.screen_text();
        ASSERT_TRUE(program->quit()) << program->tmux.screen_text();
        EXPECT_EQ(program->exit_status(), 0) << program->err();
        EXPECT_EQ(db_bytes(), Header + note_record(Alpha, "x0") + note_record(Beta, "b2") +
                                  note_record(Readme, "r2"));
        EXPECT_TRUE(kept().empty());
    }
    {
        SCOPED_TRACE("N: the second write stays, this side's table in a recovery file");
        auto program = asked_then_written_again();
        ASSERT_TRUE(program);
        program->tmux.send({"n"});
        ASSERT_TRUE(program->tmux.wait_for(KeptApart)) << program->tmux.screen_text();
        EXPECT_EQ(db_bytes(), second);
        EXPECT_EQ(kept_bytes(), (std::vector<std::string>{Header + note_record(Alpha, "x0") +
                                                          note_record(Beta, "b0")}));
        program->tmux.send({"Enter"});
        ASSERT_TRUE(program->tmux.wait_gone(KeptApart)) << program->tmux.screen_text();
        program->signal(SIGHUP);
        EXPECT_EQ(program->exit_status(), 3) << program->err();
        EXPECT_EQ(db_bytes(), second);
    }
}

TEST_F(MergeAnswers, TwoAnswersOfNAndASignalWhileAskedKeepOneRecoveryFile) {
    // A table whose one note clashes: every recovery file of the run would hold the same bytes.
    const std::string loaded = Header + note_record(Alpha, "a0");
    const std::string theirs = Header + note_record(Alpha, "t0");
    auto program = start(loaded);
    program->tmux.send({"x"});
    ASSERT_TRUE(program->tmux.wait_for("x0")) << program->tmux.screen_text();
    other_side(theirs);
    for (int answer = 0; answer < 2; ++answer) {
        program->tmux.send({"F2"});
        ASSERT_TRUE(program->tmux.wait_for(Asked)) << program->tmux.screen_text();
        program->tmux.send({"n"});
        ASSERT_TRUE(program->tmux.wait_for(KeptApart)) << program->tmux.screen_text();
        program->tmux.send({"Enter"});
        ASSERT_TRUE(program->tmux.wait_gone(KeptApart)) << program->tmux.screen_text();
    }
    program->tmux.send({"F2"});
    ASSERT_TRUE(program->tmux.wait_for(Asked)) << program->tmux.screen_text();
    program->signal(SIGTERM);
    EXPECT_EQ(program->exit_status(), 3) << program->err();
    EXPECT_EQ(db_bytes(), theirs);
    EXPECT_EQ(kept_bytes(), (std::vector<std::string>{Header + note_record(Alpha, "x0")}));
}

// N to "1016" keeps this side's table in a recovery file; the exit status then says whether the
// notes reached their database in the end: 0 when the Quit's save wrote that same table, 3 when
// a load (Cancel) replaced it first.
TEST_F(MergeAnswers, AQuitThatSavesAfterAnNExitsZero) {
    const std::string loaded = Header + note_record(Alpha, "a0");
    const std::string theirs = Header + note_record(Alpha, "t0");
    const std::string kept_table = Header + note_record(Alpha, "x0");
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "Cancel after the N" : "the Quit's save answered Y");
        auto program = start(loaded);
        program->tmux.send({"x"});
        ASSERT_TRUE(program->tmux.wait_for("x0")) << program->tmux.screen_text();
        other_side(theirs);
        program->tmux.send({"F2"});
        ASSERT_TRUE(program->tmux.wait_for(Asked)) << program->tmux.screen_text();
        program->tmux.send({"n"});
        ASSERT_TRUE(program->tmux.wait_for(KeptApart)) << program->tmux.screen_text();
        program->tmux.send({"Enter"});
        ASSERT_TRUE(program->tmux.wait_gone(KeptApart)) << program->tmux.screen_text();
        if (cancelled) {
            program->tmux.send({"M-c"}); // Cancel: the file's notes loaded again
            ASSERT_TRUE(program->tmux.wait_for("t0")) << program->tmux.screen_text();
        }
        ASSERT_TRUE(program->quit()) << program->tmux.screen_text();
        if (!cancelled) {
            // The same clash, asked again: this time this side's text.
            ASSERT_TRUE(program->tmux.wait_for(Asked)) << program->tmux.screen_text();
            program->tmux.send({"y"});
        }
        EXPECT_EQ(program->exit_status(), cancelled ? 3 : 0) << program->err();
        EXPECT_EQ(db_bytes(), cancelled ? theirs : kept_table);
        // The recovery file of the N stays, and standard error names it.
        std::vector<std::string> k = kept();
        ASSERT_EQ(k.size(), 1u);
        EXPECT_EQ(file_bytes(k[0]), kept_table);
        EXPECT_NE(program->err().find(k[0]), std::string::npos) << program->err();
    }
}

// New, after another program changed BETA and added README since the load: answered with
// 1016 and then the answer; the database after the Quit that follows.
void MergeAnswers::new_then(const char *answer, const std::string &file) {
    auto program = start(Loaded);
    other_side(TheirChange);
    // File, New.
    program->tmux.send({"Escape", "f", "Down", "Down", "Enter"});
    ASSERT_TRUE(program->tmux.wait_for("1021 - All Note Data Will be Deleted"))
        << program->tmux.screen_text();
    program->tmux.send({"y"});
    ASSERT_TRUE(wait_until([&] { return program->shows(Asked) || !dir.exists("work/TAMRO###.DB"); },
                           20000, 50));
    EXPECT_EQ(db_bytes(), TheirChange); // nothing deleted before the answer
    ASSERT_TRUE(program->shows(Asked)) << program->tmux.screen_text();
    program->tmux.send({answer});
    ASSERT_TRUE(program->tmux.wait_gone(Asked)) << program->tmux.screen_text();
    // New closes the pull-down: back to the editor, where quit() starts.
    program->tmux.send({"Escape"});
    ASSERT_TRUE(program->tmux.wait_for("Esc-Menu")) << program->tmux.screen_text();
    ASSERT_TRUE(program->quit()) << program->tmux.screen_text();
    EXPECT_EQ(program->exit_status(), 0) << program->err();
    EXPECT_EQ(db_bytes(), file);
    EXPECT_TRUE(kept().empty());
}

TEST_F(MergeAnswers, NewAsksBeforeDeletingNotesItNeverLoaded) {
    {
        SCOPED_TRACE("Y: what was loaded is deleted, their changes stay");
        new_then("y", Header + note_record(Beta, "b1") + note_record(Readme, "r1"));
    }
    {
        SCOPED_TRACE("N: New is cancelled, nothing is deleted");
        new_then("n", TheirChange);
    }
}

TEST_F(MergeAnswers, AQuitWhoseSaveFailedKeepsTheNotesWhenAnsweredY) {
    // A read-only database is not replaced: the Quit's save fails, "0016" asks, Y ends.
    auto program = start(Loaded);
    ASSERT_EQ(chmod(db().c_str(), 0444), 0);
    program->tmux.send({"x"});
    ASSERT_TRUE(program->tmux.wait_for("x0")) << program->tmux.screen_text();
    ASSERT_TRUE(program->quit()) << program->tmux.screen_text();
    ASSERT_TRUE(program->tmux.wait_for("1011 - Error While Saving Notes"))
        << program->tmux.screen_text();
    program->tmux.send({"Escape"});
    ASSERT_TRUE(program->tmux.wait_for("0016 - Notes Not Saved ! Exit Anyway ?"))
        << program->tmux.screen_text();
    program->tmux.send({"y"});
    EXPECT_EQ(program->exit_status(), 3) << program->err();
    EXPECT_EQ(db_bytes(), Loaded);
    std::vector<std::string> k = kept();
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(file_bytes(k[0]), Header + note_record(Alpha, "x0") + note_record(Beta, "b0"));
    EXPECT_NE(program->err().find(k[0]), std::string::npos) << program->err();
}

} // namespace
} // namespace tvx::test
