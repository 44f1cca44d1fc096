// Whole sessions that type notes, save them, throw them away and read them back.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "app/session_fixture.h"
#include "platform/fs/dos_comment.h"
#include "platform/fs/dosfs.h"
#include "support/host_faults.h"
#include "support/session_files.h"

namespace tvx::test {
namespace {

using namespace keys;

using NotesSession = ThreeFileSession;

TEST_F(NotesSession, SaveWritesEveryRecordQuitCompactsAndTheNextRunShowsTheNotes) {
    std::string after_f2;
    SessionResult r = run_session(with_quit({"N", "1", Enter, Enter, "R", "m", F2, "x"}),
                                  [&](std::size_t key, const ScreenSnapshot &) {
                                      if (key == 7) after_f2 = dir.read("TAMRO###.DB");
                                  });
    EXPECT_EQ(r.status, 0);
    // F2 wrote all three records, in list order.
    EXPECT_EQ(after_f2, Header + note_record(Alpha, "N1") + note_record(Beta, "") +
                            note_record(Readme, "Rm"));
    // Quit kept only the records with a note ("x" overwrote position 3 of README's note).
    EXPECT_EQ(dir.read("TAMRO###.DB"),
              Header + note_record(Alpha, "N1") + note_record(Readme, "Rmx"));

    SessionResult again = run_session({Home});
    const ScreenSnapshot &s = again.screens[0];
    EXPECT_EQ(s.text(17, 3, 4), "N1  ");
    EXPECT_EQ(s.text(17, 4, 4), "    ");
    EXPECT_EQ(s.text(17, 5, 4), "Rmx ");
}

TEST_F(NotesSession, NotesFollowTheirFilesAndRecordsOfVanishedFilesAreDropped) {
    // Stored out of order, in lower case, with a file that no longer exists and a duplicate.
    dir.write("tamro###.db",
              Header + note_record("GONE    .TXT", "old") + note_record(Readme, "first") +
                  note_record("alpha   .txt", "a note") + note_record(Readme, "second"));
    SessionResult r = run_session({Home});
    EXPECT_EQ(r.screens[0].text(17, 3, 6), "a note");
    EXPECT_EQ(r.screens[0].text(17, 5, 6), "second");
    // The hang-up at the script's end saves like a confirmed Quit, over the same file.
    EXPECT_EQ(dir.read("tamro###.db"),
              Header + note_record(Alpha, "a note") + note_record(Readme, "second"));
    EXPECT_FALSE(dir.exists("TAMRO###.DB"));
}

// The options and the notes in another letter case are found while the directory is being
// listed: the list comes in the options' order (by extension) and with its notes.
TEST_F(NotesSession, OptionsAndNotesInAnotherCaseAreFoundAtStartUp) {
    dir.write("Tamro###.Cfg", options_record(dir.path + "/Tamro###.Cfg", 3, 16));
    dir.write("tamro###.db", db_header(16, 3) + note_record(Alpha, "a note"));
    SessionResult r = run_session({Home});
    const ScreenSnapshot &s = r.screens[0];
    EXPECT_EQ(s.text(2, 4, 12), "TAMRO###.CFG");
    EXPECT_EQ(s.text(2, 6, 12), "BETA    .DOC");
    EXPECT_EQ(s.text(2, 7, 12), "ALPHA   .TXT");
    EXPECT_EQ(s.text(17, 7, 6), "a note");
}

TEST_F(NotesSession, CancelThrowsAwayWhatWasTypedSinceTheLastSave) {
    SessionResult r = run_session(with_quit({"A", F2, Down, "B", AltC, Home}));
    const ScreenSnapshot &after = r.screens[5];
    EXPECT_EQ(after.text(17, 3, 2), "A ");
    EXPECT_EQ(after.text(17, 4, 2), "  ");
    // Back on the first record, first note cell.
    EXPECT_EQ(after.cursor_row, 3);
    EXPECT_EQ(after.cursor_column, 17);
    EXPECT_EQ(dir.read("TAMRO###.DB"), Header + note_record(Alpha, "A"));
}

TEST_F(NotesSession, CancelFromTheMenuLeavesNoDiscardedNoteUnderThePullDown) {
    // The pull-down covers the first notes; when it closes the list shows what was reloaded.
    SessionResult r = run_session(with_quit({"A", F2, Down, "B", Esc, Enter, Down, Enter, Home}));
    const ScreenSnapshot &after = r.screens[8];
    EXPECT_EQ(after.text(17, 3, 2), "A ");
    EXPECT_EQ(after.text(17, 4, 2), "  ");
}

TEST_F(NotesSession, NewAnsweredNoKeepsEverythingAndYesDeletesTheDatabase) {
    dir.write("TAMRO###.DB", Header + note_record(Alpha, "keep"));
    // File menu, Down twice to New, Enter, "n"; then again with "y".
    std::string after_no;
    SessionResult r =
        run_session({Esc, "f", Down, Down, Enter, "n", "f", Down, Down, Enter, "y", Esc, Home},
                    [&](std::size_t key, const ScreenSnapshot &) {
                        if (key == 6) after_no = dir.read("TAMRO###.DB");
                    });
    EXPECT_EQ(r.screens[5].text(20, 11, 39), "1021 - All Note Data Will be Deleted ! ");
    EXPECT_EQ(r.screens[6].text(17, 3, 4), "keep");
    EXPECT_EQ(after_no, Header + note_record(Alpha, "keep"));
    EXPECT_EQ(r.screens[12].text(17, 3, 4), "    ");
    // Blank notes at the end: the compacting save leaves no file.
    EXPECT_FALSE(dir.exists("TAMRO###.DB"));
}

TEST_F(NotesSession, FailedSaveKeepsTheOldFileAndQuitAsksBeforeEnding) {
    dir.write("TAMRO###.DB", Header + note_record(Alpha, "old"));
    // F2 fails: 1011, a key; Quit "y" fails: 1011, a key, then 0016 answered "n"; Quit again.
    std::vector<std::string> keys = {"new", F2, "z", Esc, Left, Enter, "y", "z", "n", Enter, "y"};
    SessionResult r = run_session(keys, [&](std::size_t key, const ScreenSnapshot &) {
        if (key == 1 || key == 6) dos_inject_write_error(ENOSPC); // the disk is full
    });
    EXPECT_EQ(r.screens[2].text(20, 11, 33), "1011 - Error While Saving Notes !");
    // The Quit's save fails too: asked, "n" keeps the program in the menu bar.
    EXPECT_EQ(r.screens[7].text(20, 11, 33), "1011 - Error While Saving Notes !");
    EXPECT_EQ(r.screens[8].text(20, 11, 38), "0016 - Notes Not Saved ! Exit Anyway ?");
    EXPECT_EQ(r.screens[9].attr(60, 0), 120);
    // Second Quit: the save works now, the program ends.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("TAMRO###.DB"), Header + note_record(Alpha, "new"));
}

TEST_F(NotesSession, ReadOnlyDatabaseIsShownAndNeverReplaced) {
    const std::string old = Header + note_record(Alpha, "locked");
    dir.write("TAMRO###.DB", old);
    ASSERT_EQ(dos_set_attributes("TAMRO###.DB", DosReadOnly), 0);
    SessionResult r = run_session({"X", F2, "z", Esc, Left, Enter, "y", "z", "y"});
    EXPECT_EQ(r.screens[0].text(17, 3, 6), "locked");
    EXPECT_EQ(r.screens[2].text(20, 11, 33), "1011 - Error While Saving Notes !");
    EXPECT_EQ(r.screens[8].text(20, 11, 38), "0016 - Notes Not Saved ! Exit Anyway ?");
    // Ended all the same: the typed note is kept in a recovery file.
    EXPECT_EQ(r.status, 3);
    const std::vector<std::string> kept = files_in(dir.state + "/tamrovex");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(file_bytes(kept[0]), Header + note_record(Alpha, "Xocked"));
    EXPECT_EQ(dir.read("TAMRO###.DB"), old);
}

TEST_F(NotesSession, QuitFromTheMenuBarSavesNotesTypedWithoutADatabase) {
    SessionResult r = run_session(with_quit({"typed"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("TAMRO###.DB"), Header + note_record(Alpha, "typed"));
}

TEST_F(NotesSession, AFileWithoutANoteShowsItsCommentAndTheNextSaveStoresIt) {
    std::string why;
    ASSERT_EQ(dos_set_comment("beta.doc", "a comment from elsewhere", why), CommentDone) << why;
    ASSERT_EQ(dos_set_comment("alpha.txt", "not shown", why), CommentDone) << why;
    dir.write("TAMRO###.DB", Header + note_record(Alpha, "stored"));
    SessionResult r = run_session({Home, F2});
    EXPECT_EQ(r.screens[0].text(17, 3, 16), "stored          ");
    EXPECT_EQ(r.screens[0].text(17, 4, 16), "a comment from e");
    EXPECT_EQ(dir.read("TAMRO###.DB"),
              Header + note_record(Alpha, "stored") + note_record(Beta, "a comment from e"));
}

} // namespace
} // namespace tvx::test
