// The real program saves while another process writes the notes file in place (as `cp`,
// `cat >` and many editors do: open with truncation, then write) or has just written it with
// another note size. The writer here is the test itself: it truncates the file, or writes it up
// to a record boundary, and goes on only once the program has looked at it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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

struct WriteRace : RealProgramSession {
    static void type_x(RealProgram &p) {
        p.tmux.send({"x"});
        EXPECT_TRUE(p.tmux.wait_for("x0")) << p.tmux.screen_text();
    }
};

bool write_all(int fd, const std::string &bytes) {
    return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

TEST_F(WriteRace, AFileBeingWrittenInPlaceIsWaitedForAndReadAgain) {
    // The writer has truncated the file and written nothing yet, or stopped at a record
    // boundary (a shorter file, well formed): either way it still holds the file open.
    struct Case {
        const char *what;
        std::string written_first;
        bool hang_up; // else F2, then Quit
        bool typed;
    };
    const std::string first_record = Header + note_record(Alpha, "a0");
    const Case cases[] = {
        {"truncated, F2, nothing typed", "", false, false},
        {"truncated, F2, a note typed", "", false, true},
        {"paused at a record, hang-up, nothing typed", first_record, true, false},
        {"paused at a record, hang-up, a note typed", first_record, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto program = start(Loaded);
        if (c.typed) type_x(*program);
        int writer = open(db().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_TRUE(write_all(writer, c.written_first));
        FileLooks looks(db(), program->pid());
        if (c.hang_up)
            program->signal(SIGHUP);
        else
            program->tmux.send({"F2"});
        EXPECT_TRUE(looks.wait());
        // The rest: BETA changed, README added there.
        EXPECT_TRUE(write_all(writer, TheirChange.substr(c.written_first.size())));
        close(writer);
        if (!c.hang_up) {
            ASSERT_TRUE(program->quit()) << program->tmux.screen_text();
        }
        EXPECT_EQ(program->exit_status(), 0) << program->err();
        EXPECT_EQ(file_bytes(db()), c.typed ? MergedChange : TheirChange);
        EXPECT_TRUE(kept().empty());
    }
}

TEST_F(WriteRace, AWriterThatDoesNotFinishKeepsItsFileAndOurNotesGoToARecoveryFile) {
    auto program = start(Loaded);
    type_x(*program);
    int writer = open(db().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    program->signal(SIGHUP);
    // The program gives up waiting within its bound and ends; the writer goes on after it.
    const int status = program->exit_status(60000);
    EXPECT_TRUE(write_all(writer, TheirChange));
    close(writer);
    EXPECT_EQ(status, 3) << program->err();
    EXPECT_EQ(file_bytes(db()), TheirChange);
    std::vector<std::string> k = kept();
    ASSERT_EQ(k.size(), 1u) << program->err();
    EXPECT_EQ(file_bytes(k[0]), Header + note_record(Alpha, "x0") + note_record(Beta, "b0"));
    EXPECT_NE(program->err().find(k[0]), std::string::npos) << program->err();
}

TEST_F(WriteRace, ALargerNoteSizeOnDiskKeepsEveryByte) {
    // Another copy after Note Size 30 (or the DOS program) writes the file: BETA's note is
    // longer than this side's 16.
    const std::string long_note = "twenty-six characters long";
    const std::string theirs =
        db_header(30, 1) + note_record(Alpha, "a0", 30) + note_record(Beta, long_note, 30);
    struct Case {
        const char *what;
        bool typed;
        std::string file;
    };
    const Case cases[] = {
        {"nothing typed: their file as it is", false, theirs},
        {"a note typed: merged at note size 30", true,
         db_header(30, 1) + note_record(Alpha, "x0", 30) + note_record(Beta, long_note, 30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto program = start(Loaded);
        if (c.typed) type_x(*program);
        dir.write("work/other.tmp", theirs);
        ASSERT_EQ(std::rename(dir.sub("work/other.tmp").c_str(), db().c_str()), 0);
        ASSERT_TRUE(program->quit()) << program->tmux.screen_text();
        EXPECT_EQ(program->exit_status(), 0) << program->err();
        EXPECT_EQ(file_bytes(db()), c.file);
        EXPECT_TRUE(kept().empty());
    }
}

} // namespace
} // namespace tvx::test
