// Two full-screen copies of the real program in one directory: the second is read only
// ("1014") while the first holds the lock; notes typed in it while the first saves and quits are
// merged once the lock is free, and kept in a recovery file while it is not.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/notes_merge_cases.h"
#include "support/real_component.h"
#include "support/real_program.h"
#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

const std::string InUse = "1014 - Notes in Use by Another TAMROVEX";
const std::string Asked = "1016 - Notes File Changed on Disk";
const std::string SaveError = "1011 - Error While Saving Notes";
const std::string KeptApart = "1017 - Your Notes Kept in Recovery File";

struct TwoCopies : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        REQUIRE_REAL("tmux", tmux_missing());
        dir.mkdir("work");
        write_three_files(dir, "work");
        dir.write_settled("work/TAMRO###.DB", Loaded);
    }
    std::string db_bytes() const { return file_bytes(dir.sub("work/TAMRO###.DB")); }
    std::vector<std::string> kept() const { return files_in(dir.sub("state/tamrovex")); }
    std::unique_ptr<RealProgram> start(const std::string &tag) {
        return std::make_unique<RealProgram>(dir.sub("work"), dir.sub("state"),
                                             dir.sub("tvx-" + tag + ".pid"),
                                             dir.sub("err-" + tag + ".txt"));
    }
    // The first copy, then the second, told it can only read; the second types keys (on
    // BETA: Down first) and shows shown.
    void start_both(std::unique_ptr<RealProgram> &first, std::unique_ptr<RealProgram> &second,
                    const std::vector<std::string> &keys, const std::string &shown) {
        first = start("first");
        ASSERT_TRUE(first->ready()) << first->tmux.screen_text();
        second = start("second");
        ASSERT_TRUE(second->tmux.wait_for(InUse, 20000)) << second->tmux.screen_text();
        second->tmux.send({"Enter"});
        ASSERT_TRUE(second->tmux.wait_gone(InUse)) << second->tmux.screen_text();
        second->tmux.send(keys);
        ASSERT_TRUE(second->tmux.wait_for(shown)) << second->tmux.screen_text();
    }
    // The first types "x" over ALPHA's note, saves with F2 and quits.
    static void first_saves_and_quits(RealProgram &first) {
        first.tmux.send({"x", "F2"});
        ASSERT_TRUE(first.tmux.wait_for("x0")) << first.tmux.screen_text();
        ASSERT_TRUE(first.quit()) << first.tmux.screen_text();
        EXPECT_EQ(first.exit_status(), 0) << first.err();
    }
};

TEST_F(TwoCopies, NotesOfOtherFilesTypedInTheSecondAreMergedOnceTheFirstHasEnded) {
    std::unique_ptr<RealProgram> first, second;
    start_both(first, second, {"Down", "z"}, "z0");
    first_saves_and_quits(*first);
    ASSERT_EQ(db_bytes(), Header + note_record(Alpha, "x0") + note_record(Beta, "b0"));
    second->tmux.send({"F2"});
    // Saved, merged without a question: the first's ALPHA, the second's BETA.
    ASSERT_TRUE(wait_until(
        [&] {
            return db_bytes().find("z0") != std::string::npos || second->shows(SaveError) ||
                   second->shows(Asked);
        },
        20000, 50));
    ASSERT_FALSE(second->shows(SaveError)) << second->tmux.screen_text();
    ASSERT_FALSE(second->shows(Asked)) << second->tmux.screen_text();
    ASSERT_TRUE(second->quit()) << second->tmux.screen_text();
    EXPECT_EQ(second->exit_status(), 0) << second->err();
    EXPECT_EQ(db_bytes(), Header + note_record(Alpha, "x0") + note_record(Beta, "z0"));
    EXPECT_TRUE(kept().empty());
}

TEST_F(TwoCopies, TheSameNoteTypedInBothIsAskedAboutOnceTheFirstHasEnded) {
    std::unique_ptr<RealProgram> first, second;
    start_both(first, second, {"y"}, "y0");
    first_saves_and_quits(*first);
    second->tmux.send({"F2"});
    ASSERT_TRUE(
        wait_until([&] { return second->shows(Asked) || second->shows(SaveError); }, 20000, 50));
    ASSERT_TRUE(second->shows(Asked)) << second->tmux.screen_text();
    second->tmux.send({"y"});
    ASSERT_TRUE(second->tmux.wait_gone(Asked)) << second->tmux.screen_text();
    ASSERT_TRUE(second->quit()) << second->tmux.screen_text();
    EXPECT_EQ(second->exit_status(), 0) << second->err();
    EXPECT_EQ(db_bytes(), Header + note_record(Alpha, "y0") + note_record(Beta, "b0"));
    EXPECT_TRUE(kept().empty());
}

TEST_F(TwoCopies, ASaveOfTheSecondWhileTheFirstHoldsTheLockKeepsItsNotesApart) {
    std::unique_ptr<RealProgram> first, second;
    start_both(first, second, {"Down", "z"}, "z0");
    second->tmux.send({"F2"});
    ASSERT_TRUE(wait_until([&] { return !kept().empty() || second->shows(SaveError); }, 20000, 50))
        << second->tmux.screen_text();
    EXPECT_TRUE(second->tmux.wait_for(KeptApart, 2000)) << second->tmux.screen_text();
    EXPECT_EQ(db_bytes(), Loaded);
    std::vector<std::string> k = kept();
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(file_bytes(k[0]), Header + note_record(Alpha, "a0") + note_record(Beta, "z0"));
    // At the hang-up the same table: no second recovery file.
    second->signal(SIGHUP);
    EXPECT_EQ(second->exit_status(), 3) << second->err();
    EXPECT_EQ(kept().size(), 1u);
    ASSERT_TRUE(first->quit()) << first->tmux.screen_text();
    EXPECT_EQ(first->exit_status(), 0) << first->err();
    EXPECT_EQ(db_bytes(), Loaded);
}

} // namespace
} // namespace tvx::test
