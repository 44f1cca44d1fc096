/*
 * Runs the notes database through its whole life in a temporary directory: open, load, match,
 * edit, save, and what is left on disk after a failure. Opening takes the note size and sort order
 * from the two header bytes, the scan then fills the table from the directory, and only after that
 * can the matching copy stored notes to the rows of the same name. A save goes the other way and
 * writes the table back; with the argument 1 it keeps only records that have a note.
 * Directory.NotesHandle, Files and Config are shared by these steps, so the tests call them in
 * this order and start afresh with start().
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/new_notes.h"
#include "dialogs/messages.h"
#include "platform/base/critical.h"
#include "platform/base/text_mode.h"
#include "store/directory_state.h"
#include "store/edit_view.h"
#include "store/notes_db.h"
#include "store/store_fixture.h"
#include "support/host_faults.h"
#include "support/real_component.h"

namespace tvx::test {
namespace {

// Database fixture: write_db() and stored() are opposites, one encoding a header and records to
// disk, the other decoding them to "NAME=note" strings, so a test can compare files without
// spelling out padding or line-end bytes. load() runs the three steps in the order they depend on
// each other. Its ASSERTs leave only load() itself, so a test goes on after one fails.
struct NotesDb : StoreTest {
    // The load of a directory: database, header, scan, matching.
    void load() {
        open_notes_db();
        ASSERT_EQ(load_table_shown(), TableLoad::Loaded);
        ASSERT_NE(match_shown(), MatchResult::NoMemory);
    }
    void write_db(int note_size, int sort_order, const std::string &records,
                  const char *name = "TAMRO###.DB") {
        std::string data;
        data += static_cast<char>(note_size);
        data += static_cast<char>(sort_order);
        // Header and records are encoded together, so a note size of 10 also becomes 13 10 on
        // disk.
        dir.write(name, text_encode(data + records));
    }
    std::string note_of(const char *dos_name) {
        long i = find(dos_name);
        EXPECT_GE(i, 0) << dos_name;
        // A name not found is -1, which must not be turned into an unsigned index.
        return i < 0 ? std::string() : note(static_cast<std::size_t>(i));
    }
    // The records of a database file on disk.
    std::vector<std::string> stored(const char *name = "TAMRO###.DB") {
        std::string data = text_decode(dir.read(name));
        std::vector<std::string> out;
        // The cast keeps note sizes above 127 from turning negative where char is signed.
        int size = static_cast<std::uint8_t>(data[0]) + NoteOffset;
        // Records start behind the two header bytes; a last one shorter than size is left out of
        // the list.
        for (std::size_t p = 2; p + size <= data.size(); p += size) {
            std::string r = data.substr(p, size);
            out.push_back(name_field_to_dos(reinterpret_cast<const std::uint8_t *>(r.data())) +
                          "=" + trim(r.substr(NoteOffset)));
        }
        return out;
    }
};

TEST_F(NotesDb, HeaderSetsNoteSizeAndSortOrder) {
    struct Case {
        std::string file;
        int note_size, sort_order;
    };
    const Case cases[] = {
        {"", 16, 1},                         // empty: nothing changes
        {std::string("\x14", 1), 20, 1},     // one byte: only the note size
        {std::string("\x0c\x03", 2), 12, 3}, // both
        {std::string("\x00\x02", 2), 16, 2}, // note size 0 is not taken
        {std::string("\r\n\x02", 3), 10, 2}, // note size 10 is stored as 13 10
        {std::string("\r\x02", 2), 13, 2},   // a lone 13 is data
    };
    for (const Case &c : cases) {
        // The fourth row expects 16 right after the third has set 12, so each round needs the
        // defaults back.
        start();
        dir.write("TAMRO###.DB", c.file);
        open_notes_db();
        ASSERT_GT(Directory.NotesHandle, 0);
        EXPECT_EQ(Files.NoteSize, c.note_size) << c.file.size();
        EXPECT_EQ(Config->NoteSize, c.note_size);
        EXPECT_EQ(Config->SortOrder, c.sort_order);
        dos_close(Directory.NotesHandle);
        // The closed handle's number must not stay behind for the next round.
        Directory.NotesHandle = -1;
    }
}

TEST_F(NotesDb, StoredNotesAreMatchedByNameWhateverTheCase) {
    start();
    dir.write("KEEP.TXT", "k");
    dir.write("NEW.TXT", "n");
    dir.write("mixed.c", "m");
    // NoteSize 10: the file starts 13 10; records of a file that is gone and of one in
    // another case.
    write_db(10, 1,
             db_record("GONE.TXT", "gone", 10) + db_record("KEEP.TXT", "kept note", 10) +
                 db_record("mixed.c", "lower", 10));
    ASSERT_EQ(dir.read("TAMRO###.DB").substr(0, 2), "\r\n");
    load();
    EXPECT_EQ(Files.NoteSize, 10);
    EXPECT_EQ(note_of("KEEP.TXT"), padded("kept note"));
    EXPECT_EQ(note_of("MIXED.C"), padded("lower"));
    EXPECT_EQ(note_of("NEW.TXT"), padded(""));
    EXPECT_NE(screen_text(35, 11, 10), " Matching "); // the status box is closed
    // The next save writes every file of the directory and drops the one that is gone.
    ASSERT_TRUE(save_shown(0));
    // The database lies in the directory it describes, so it has a row of its own, here without a
    // note. MIXED.C is in capitals because the table's name is written, not the stored spelling.
    EXPECT_EQ(stored(), (std::vector<std::string>{"KEEP.TXT=kept note", "MIXED.C=lower",
                                                  "NEW.TXT=", "TAMRO###.DB="}));
}

TEST_F(NotesDb, NoDatabaseMeansNothingToMatch) {
    start();
    dir.write("A.TXT", "");
    open_notes_db();
    EXPECT_EQ(Directory.NotesHandle, -1);
    ASSERT_EQ(load_table_shown(), TableLoad::Loaded);
    EXPECT_EQ(match_shown(), MatchResult::NoDatabase);
    EXPECT_EQ(note(0), padded(""));
    EXPECT_NE(screen_text(35, 11, 10), " Matching "); // closed
}

TEST_F(NotesDb, DatabaseNoteSizeZeroMatchesNothing) {
    start();
    dir.write("A.TXT", "");
    // The record is built for 16 bytes, the size that stays in force, so matching with that size
    // instead of the stored 0 would find "x".
    write_db(0, 1, db_record("A.TXT", "x", 16));
    load();
    EXPECT_EQ(Files.NoteSize, 16);
    EXPECT_EQ(note_of("A.TXT"), padded(""));
}

TEST_F(NotesDb, LaterDuplicateWinsAndAShortLastRecordGetsBlanks) {
    // The bytes a short last record lacks are blanks, never those of the record before, which
    // would hand the next file that one's note, or its name and so another file's note.
    struct Case {
        const char *what;
        std::string tail;
        std::string note_b;
    };
    const Case cases[] = {
        {"cut inside the note", db_record("B.TXT", "bb", 8).substr(0, NoteOffset + 2), "bb"},
        {"cut inside the name", "B", ""},
    };
    for (const Case &c : cases) {
        start();
        dir.write("A.TXT", "");
        dir.write("B.TXT", "");
        // Three records for one file, the middle one in lower case: the last one's note has to
        // win, and its eight characters fill the note completely.
        write_db(8, 1,
                 db_record("A.TXT", "first", 8) + db_record("a.txt", "second", 8) +
                     db_record("A.TXT", "12345678", 8) + c.tail);
        load();
        EXPECT_EQ(Files.NoteSize, 8);
        EXPECT_EQ(note_of("A.TXT"), "12345678") << c.what;
        // Were the old bytes kept in the second case, "B" over the first byte of the A.TXT record
        // before it would read as B.TXT with the note 12345678.
        EXPECT_EQ(note_of("B.TXT"), padded(c.note_b, 8)) << c.what;
    }
}

// Stored records in any order find their files, in a table sorted by name as in one sorted by
// extension: forwards and backwards through the table, records of files that are gone between,
// names in lower case.
TEST_F(NotesDb, RecordsInAnyOrderFindTheirFiles) {
    for (int order : {1, 3}) {
        start();
        // A directory for each order keeps the first round's 300 files out of the second round's
        // table.
        const std::string sub = "order" + std::to_string(order);
        dir.mkdir(sub);
        ASSERT_EQ(chdir(dir.sub(sub).c_str()), 0);
        std::vector<std::string> names;
        for (int i = 0; i < 300; ++i) {
            char name[16];
            // 37 and 300 have no common factor, so i * 37 % 300 gives each number once but out of
            // order: F000.A, F037.B, F074.C.
            std::snprintf(name, sizeof name, "F%03d.%c", (i * 37) % 300, "ABC"[i % 3]);
            names.push_back(name);
            dir.write(sub + "/" + name, "");
        }
        std::string records;
        for (std::size_t k = 0; k < names.size(); ++k) {
            // 101 shares no factor with 300 either, so every name gets exactly one record. For k =
            // 1 it is names[101], F137.C, stored as f137.c with the note "n F137.C".
            const std::string &name = names[(k * 101) % names.size()];
            std::string stored = name;
            if (k % 2)
                for (char &c : stored)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // A record that matches no file stands before each real one, so the search has to
            // recover from a miss every time.
            records += db_record(("G" + std::to_string(k) + ".X").c_str(), "gone", 16);
            records += db_record(stored.c_str(), "n " + name, 16);
        }
        write_db(16, order, records, (sub + "/TAMRO###.DB").c_str());
        load();
        for (const std::string &name : names)
            ASSERT_EQ(note_of(name.c_str()), padded("n " + name)) << order;
        EXPECT_EQ(note_of("TAMRO###.DB"), padded("")) << order;
        dos_close(Directory.NotesHandle);
        Directory.NotesHandle = -1;
        // Back to the top before the next round, since the load works on the current directory.
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
}

TEST_F(NotesDb, NoteBytesSurviveASaveAndALoad) {
    start();
    dir.write("A.TXT", "");
    dir.write("B.TXT", "");
    ASSERT_EQ(load_table_shown(), TableLoad::Loaded);
    // Exactly the 16 bytes of a note, with a lone CR, a lone LF, the pair and a 26, so nothing may
    // be taken for a line end or an end of file.
    std::string tricky = std::string("cr\rlf\ncrlf\r\neof\x1a", 16);
    set_note(static_cast<std::size_t>(find("A.TXT")), tricky);
    // The length is given because the string holds a zero byte, where a plain literal would end.
    set_note(static_cast<std::size_t>(find("B.TXT")), std::string("\n\n\n\0\r", 5));
    Config->SortOrder = 3;
    ASSERT_TRUE(save_shown(0));
    std::string file = dir.read("TAMRO###.DB");
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\n') {
            // No LF can be at index 0, where i - 1 would wrap: the first byte is the note size,
            // 16.
            EXPECT_EQ(file[i - 1], '\r') << i;
        }
    }
    EXPECT_EQ(file[1], 3); // the sort order chosen last

    start();
    // Set to another value first, so that the 3 below can only come from the file.
    Config->SortOrder = 1;
    load();
    EXPECT_EQ(Config->SortOrder, 3);
    EXPECT_EQ(note_of("A.TXT"), tricky);
    EXPECT_EQ(note_of("B.TXT"), padded(std::string("\n\n\n\0\r", 5)));
}

TEST_F(NotesDb, SaveKeepsTheSpellingOnDiskAndLeavesTheNewFileOpen) {
    start();
    dir.write("X.TXT", "");
    write_db(16, 1, db_record("X.TXT", "old", 16), "tamro###.db");
    load();
    int old_handle = Directory.NotesHandle;
    ASSERT_GT(old_handle, 0);
    set_note(static_cast<std::size_t>(find("X.TXT")), "new");
    ASSERT_TRUE(save_shown(0));
    EXPECT_FALSE(dir.exists("TAMRO###.DB"));
    // The file keeps its lower-case name on disk while its own record holds the name in capitals.
    EXPECT_EQ(stored("tamro###.db"), (std::vector<std::string>{"TAMRO###.DB=", "X.TXT=new"}));
    ASSERT_GT(Directory.NotesHandle, 0);
    std::string contents;
    // The handle's position after a save is not relied on. Reading the same bytes through it as by
    // name shows that it belongs to the new file.
    ASSERT_EQ(dos_seek(Directory.NotesHandle, 0, SEEK_SET), 0);
    ASSERT_EQ(dos_read_all(Directory.NotesHandle, contents), 0);
    EXPECT_EQ(contents, dir.read("tamro###.db"));
}

TEST_F(NotesDb, CompactingSaveWritesOnlyNotedRecords) {
    start();
    for (const char *n : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"})
        dir.write(n, "");
    ASSERT_EQ(load_table_shown(), TableLoad::Loaded);
    set_note(static_cast<std::size_t>(find("B.TXT")), "bee");
    // A note that begins with zero bytes still counts as one and must survive the compacting save.
    set_note(static_cast<std::size_t>(find("D.TXT")), std::string("\0\0d", 3));
    std::size_t c = static_cast<std::size_t>(find("C.TXT"));
    // The index is taken before this, as the row can no longer be found as C.TXT once its name is
    // overwritten.
    std::memcpy(Files.record(c), DeletedNameField, NameFieldSize);
    set_note(c, "was C");
    // A plain save writes all, deleted and blank ones too.
    ASSERT_TRUE(save_shown(0));
    // No row for the database here: it did not exist yet when the directory was scanned. The
    // length 9 is "D.TXT=" and the three note bytes.
    EXPECT_EQ(stored(), (std::vector<std::string>{"A.TXT=", "B.TXT=bee", "=was C",
                                                  std::string("D.TXT=\0\0d", 9)}));
    ASSERT_TRUE(save_shown(1));
    // Only A.TXT goes, for want of a note; the deleted record stays because it has one.
    EXPECT_EQ(stored(),
              (std::vector<std::string>{"B.TXT=bee", "=was C", std::string("D.TXT=\0\0d", 9)}));
    // The table is compacted too.
    EXPECT_EQ(Files.EntryCount, 3u);
    EXPECT_EQ(Files.TableEnd(), Files.storage + 3 * Files.RecordSize);
    EXPECT_EQ(name_field_to_dos(Files.record(0)), "B.TXT");
    EXPECT_EQ(note(0), padded("bee"));
}

TEST_F(NotesDb, NothingToKeepLeavesNoDatabase) {
    start();
    dir.write("A.TXT", "");
    write_db(16, 1, db_record("A.TXT", "old", 16));
    load();
    set_note(0, "");
    // Row 1 is the database's own; with both notes blank the compacting save has no record to
    // write.
    set_note(1, "");
    ASSERT_TRUE(save_shown(1));
    EXPECT_FALSE(dir.exists("TAMRO###.DB"));
    EXPECT_EQ(Directory.NotesHandle, -1);
    // An empty table: no file either (of one loaded; a file another program wrote since would
    // be merged).
    write_db(16, 1, db_record("A.TXT", "old", 16));
    load();
    // Released only after the load, so the save knows the file on disk but has no records for it.
    release_file_table();
    ASSERT_TRUE(save_shown(0));
    EXPECT_FALSE(dir.exists("TAMRO###.DB"));
}

TEST_F(NotesDb, FailedSaveLeavesTheOldDatabaseAndTheTable) {
    struct Case {
        const char *what;
        int injected;
        bool read_only;
    };
    const Case cases[] = {{"read-only database", 0, true},
                          {"full disk", ENOSPC, false},
                          {"write-protected disk", EROFS, false},
                          {"device failure", EIO, false}};
    for (const Case &c : cases) {
        start({"k"});
        dir.write("A.TXT", "");
        dir.write("B.TXT", "");
        // Each round starts from a newly made database, not from the one the round before left.
        unlink("TAMRO###.DB");
        write_db(16, 1, db_record("A.TXT", "old note", 16));
        if (c.read_only) chmod("TAMRO###.DB", 0444);
        const std::string old = dir.read("TAMRO###.DB");
        load();
        int handle = Directory.NotesHandle;
        EXPECT_GT(handle, 0) << c.what; // read-only: opened for reading
        EXPECT_EQ(note_of("A.TXT"), padded("old note"));
        set_note(static_cast<std::size_t>(find("A.TXT")), "changed");
        // Set after the load, so that the error meets the save and not the steps before it.
        if (c.injected) dos_inject_write_error(c.injected);
        EXPECT_FALSE(save_shown(1)) << c.what;
        EXPECT_EQ(messages, std::vector<std::string>{msg::NotesSaveError}) << c.what;
        EXPECT_EQ(dir.read("TAMRO###.DB"), old) << c.what;
        EXPECT_EQ(Directory.NotesHandle, handle);
        // The table is as it was (a Change Path whose save failed stays).
        EXPECT_EQ(Files.EntryCount, 3u);
        EXPECT_EQ(note_of("A.TXT"), padded("changed"));
        std::vector<DosEntry> entries;
        dos_find_files(entries);
        EXPECT_EQ(entries.size(), 3u) << c.what; // no temporary file left
        // Writable again, for the rounds that follow the read-only one.
        chmod("TAMRO###.DB", 0644);
    }
}

TEST_F(NotesDb, ReadOnlyDatabaseWithNothingToKeepIsNotDeleted) {
    start({"k"});
    dir.write("A.TXT", "");
    write_db(16, 1, db_record("A.TXT", "old", 16));
    chmod("TAMRO###.DB", 0444);
    load();
    // With no note left this save would delete the file, which the read-only mode has to prevent.
    set_note(static_cast<std::size_t>(find("A.TXT")), "");
    EXPECT_FALSE(save_shown(1));
    EXPECT_EQ(messages, std::vector<std::string>{msg::NotesSaveError});
    EXPECT_TRUE(dir.exists("TAMRO###.DB"));
}

TEST_F(NotesDb, SaveInAnUnwritableDirectoryFails) {
    REQUIRE_ROOT("saves as another user, in a directory only root may write");
    start({"k"});
    dir.write("A.TXT", "");
    write_db(16, 1, db_record("A.TXT", "old", 16));
    const std::string old = dir.read("TAMRO###.DB");
    // Other users may enter and read the directory but not create files in it, so the load's data
    // is fine and only the save fails.
    chmod(dir.path.c_str(), 0755);
    chmod("TAMRO###.DB", 0644);
    load();
    set_note(static_cast<std::size_t>(find("A.TXT")), "new");
    int result = as_unprivileged([this] {
        bool saved = save_shown(0);
        // The messages are compared inside the callback, which reports 1 for the expected failure
        // and 2 for anything else.
        return !saved && messages == std::vector<std::string>{msg::NotesSaveError} ? 1 : 2;
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dir.read("TAMRO###.DB"), old);
}

TEST_F(NotesDb, NoMemoryForTheMatching) {
    start({"k"});
    dir.write("A.TXT", "");
    write_db(16, 1, db_record("A.TXT", "old", 16));
    open_notes_db();
    ASSERT_EQ(load_table_shown(), TableLoad::Loaded);
    // Refuses the very next allocation. It comes after the scan so that only the matching is hit,
    // and load() is not used because it asserts that memory sufficed.
    mem_fail_after(0);
    EXPECT_EQ(match_shown(), MatchResult::NoMemory);
    EXPECT_EQ(messages, std::vector<std::string>{msg::MatchAlloc});
    EXPECT_NE(screen_text(35, 11, 10), " Matching ");
}

TEST_F(NotesDb, NewAsksThenThrowsAllNotesAway) {
    start({"n", "y"});
    dir.write("A.TXT", "");
    write_db(16, 1, db_record("A.TXT", "old", 16));
    load();
    // The first answer, "n", must leave file and notes alone; the second call gets the "y".
    EXPECT_EQ(new_notes_command(), Reaction::Stay);
    EXPECT_TRUE(dir.exists("TAMRO###.DB"));
    EXPECT_EQ(note_of("A.TXT"), padded("old"));
    // Moves off the first row, so that index 0 at the end shows the cursor was put back.
    EditView.CursorRow = 1;
    EXPECT_EQ(new_notes_command(), Reaction::RedrawList);
    EXPECT_EQ(messages, std::vector<std::string>(2, trim(msg::DeleteAllNotes)));
    EXPECT_FALSE(dir.exists("TAMRO###.DB"));
    EXPECT_EQ(Directory.NotesHandle, -1);
    // The database's own row is gone as well, so the table no longer lists the deleted file.
    EXPECT_EQ(table_names(), std::vector<std::string>{"A.TXT"});
    EXPECT_EQ(note_of("A.TXT"), padded(""));
    EXPECT_EQ(current_record_index(), 0);
    EXPECT_EQ(Files.NoteSize, 16);
}

} // namespace
} // namespace tvx::test
