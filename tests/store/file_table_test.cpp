/*
 * Tests the file table kept in Files: how a DOS name is laid out in a record, how a directory is
 * scanned and sorted into records, and how the table grows or fails. Files and Config are shared
 * state, set up by start() or make_file_table() before a test uses them. Failed loads are checked
 * from several sides: the return value, the table's pointers and counts, the messages, the beeps
 * and the status box. The last test carries notes through a save, a release and a reload.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/messages.h"
#include "platform/terminal/sound.h"
#include "platform/terminal/video.h"
#include "store/directory_state.h"
#include "store/edit_view.h"
#include "store/notes_db.h"
#include "store/store_fixture.h"
#include "support/host_faults.h"

namespace tvx::test {
namespace {

// With an extension, the base is padded with blanks to 8 bytes, then come the dot and the
// extension, padded with zeros to 12. Without one, zeros follow the name at once. So AB.X is AB,
// six blanks, .X and two zeros.
TEST(NameField, LayoutOfDosNames) {
    struct Case {
        const char *name;
        std::string field;
    };
    const Case cases[] = {
        {"AB.X", std::string("AB      .X\0\0", 12)},
        {"README", std::string("README\0\0\0\0\0\0", 12)},
        {"README.TXT", std::string("README  .TXT", 12)},
        {"ABCDEFGH.XYZ", std::string("ABCDEFGH.XYZ", 12)},
        {"A", std::string("A\0\0\0\0\0\0\0\0\0\0\0", 12)},
        {"LO7JQ0~4.TX", std::string("LO7JQ0~4.TX\0", 12)},
        {".ABC", std::string("        .ABC", 12)},
        {".A", std::string("        .A\0\0", 12)},
    };
    for (const Case &c : cases) {
        std::uint8_t field[NameFieldSize];
        // Filling the field with x first exposes any padding byte that make_name_field leaves
        // unwritten.
        std::memset(field, 'x', sizeof field);
        make_name_field(c.name, field);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(field), NameFieldSize), c.field) << c.name;
        EXPECT_EQ(name_field_to_dos(field), c.name);
    }
    EXPECT_EQ(std::string(DeletedNameField), "< Deleted > ");
    EXPECT_EQ(name_field_to_dos(reinterpret_cast<const std::uint8_t *>(DeletedNameField)), "");
}

struct FileTable : StoreTest {};

TEST_F(FileTable, ScanListsEveryFileSortedWithBlankNotes) {
    start();
    dir.write("b.txt", "12345");
    dir.write(".profile", "x");
    dir.write("TAMRO###.DB", "");
    dir.write("TAMRO###.CFG", std::string(133, 'c'));
    dir.write("TAMRO###.PRT", "p");
    dir.write("big.dat", std::string(70000, 'b'));
    dir.write("Hidden.Sys", "hs");
    // The result is not checked, because a file system without user attributes refuses the call;
    // the file must be listed either way.
    setxattr("Hidden.Sys", "user.DOSATTRIB", "0x6", 3, 0); // listed whatever its attributes
    ASSERT_EQ(mkdir("SUBDIR", 0755), 0);
    ASSERT_EQ(mkdir("sub.dir", 0755), 0);
    Config->SortOrder = 1;

    ASSERT_EQ(load_table_shown(), TableLoad::Loaded);
    EXPECT_EQ(table_names(),
              (std::vector<std::string>{"B.TXT", "BIG.DAT", "HIDDEN.SYS", "TAMRO###.CFG",
                                        "TAMRO###.DB", "TAMRO###.PRT", dos_name_for(".profile")}));
    // 12 bytes of name, one byte after it and 16 of note make 29.
    EXPECT_EQ(Files.RecordSize, 29);
    EXPECT_EQ(Files.table_size, 7u * 29);
    EXPECT_EQ(Files.capacity, Files.table_size); // no room kept that nothing uses
    EXPECT_EQ(Files.TableEnd(), Files.storage + 7 * 29);
    // The sum, 70142, does not fit in 16 bits. The two subdirectories add nothing to it.
    EXPECT_EQ(Files.DirectorySize, 5u + 1 + 0 + 133 + 1 + 70000 + 2);
    for (std::size_t i = 0; i < Files.EntryCount; ++i) {
        EXPECT_EQ(Files.record(i)[12], 0);
        EXPECT_EQ(note(i), std::string(16, ' '));
    }
    EXPECT_EQ(current_record_index(), 0);
    EditView.CursorRow = 3;
    EXPECT_EQ(current_record_index(), 3);
    // The status box stays open for the matching, on its last text.
    EXPECT_EQ(screen_text(35, 11, 10), " Sorting  ");
    EXPECT_TRUE(messages.empty());
}

TEST_F(FileTable, OneFileIsNotSortedAndTheNoteSizeIsTheOneInUse) {
    start({}, 40);
    dir.write("ONLY.TXT", "1");
    ASSERT_EQ(load_table_shown(), TableLoad::Loaded);
    EXPECT_EQ(Files.EntryCount, 1u);
    EXPECT_EQ(Files.RecordSize, 53);
    EXPECT_EQ(note(0), std::string(40, ' '));
    // The box still says Loading, so no sorting step was announced for the single record.
    EXPECT_EQ(screen_text(35, 11, 10), " Loading  ");
}

TEST_F(FileTable, DirectoryWithoutFilesFails) {
    start({"k", "k"});
    dir.write("a.txt", "1");
    // A load that works comes first, so the failing one has an old table to let go of, and the
    // null storage below is not just the starting state.
    ASSERT_EQ(load_table_shown(), TableLoad::Loaded);
    unlink("a.txt");
    ASSERT_EQ(mkdir("only-dirs", 0755), 0);
    EXPECT_EQ(load_table_shown(), TableLoad::NoFiles);
    EXPECT_EQ(Files.EntryCount, 0u);
    EXPECT_EQ(Files.storage, nullptr);
    EXPECT_EQ(Files.TableEnd(), nullptr);
    EXPECT_EQ(current_record_index(), -1);
    EXPECT_EQ(EditView.NotePosition, 1);
    EXPECT_EQ(messages, std::vector<std::string>{msg::NoFiles});
    EXPECT_TRUE(outcome_of(TableLoad::NoFiles).lists_nothing()); // the list is drawn again
    EXPECT_EQ(sound_beeps(), std::vector<int>{200});
    EXPECT_EQ(video_cursor_column1(), 18);
    EXPECT_EQ(video_cursor_row1(), 4);
    EXPECT_NE(screen_text(35, 11, 10), " Loading  "); // the status box is closed
}

TEST_F(FileTable, NoMemoryForTheTable) {
    start({"k"});
    dir.write("a.txt", "1");
    dir.write("b.txt", "2");
    mem_fail_always(true);
    // Ends like an empty directory, with no table and the box closed, but with another message and
    // no beep.
    EXPECT_EQ(load_table_shown(), TableLoad::NoMemory);
    mem_fail_always(false);
    EXPECT_EQ(Files.EntryCount, 0u);
    EXPECT_EQ(Files.storage, nullptr);
    EXPECT_EQ(current_record_index(), -1);
    EXPECT_EQ(messages, std::vector<std::string>{msg::FilenamesAlloc});
    EXPECT_TRUE(sound_beeps().empty());
    EXPECT_NE(screen_text(35, 11, 10), " Loading  ");
}

// Records added one after another (copies) keep every record, whether the storage had room
// for them or had to grow; one that finds no memory leaves the table as it was.
TEST_F(FileTable, RecordsAddedKeepTheTableWhetherItGrowsOrNot) {
    make_file_table({{"A.TXT", "first"}, {"B.TXT", "second"}}, 16);
    std::vector<std::string> expected = {"A.TXT", "B.TXT"};
    for (int k = 0; k < 12; ++k) {
        // The pointer is used before the next append, because growing the storage may move it and
        // leave the pointer dangling.
        std::uint8_t *added = append_file_record();
        ASSERT_NE(added, nullptr);
        const std::string name = "C" + std::to_string(k) + ".TXT";
        make_name_field(name.c_str(), added);
        added[NameFieldSize] = 0;
        expected.push_back(name);
    }
    ASSERT_GE(Files.capacity, Files.table_size);
    // Full to its last byte: the next record needs memory.
    while (Files.table_size < Files.capacity) {
        // A record added and left unfilled reads back as an empty name, hence the empty string
        // expected for it.
        ASSERT_NE(append_file_record(), nullptr);
        expected.push_back("");
    }
    mem_fail_always(true);
    EXPECT_EQ(append_file_record(), nullptr);
    mem_fail_always(false);
    ASSERT_EQ(Files.EntryCount, expected.size());
    EXPECT_EQ(Files.table_size, expected.size() * static_cast<std::size_t>(Files.RecordSize));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(name_field_to_dos(Files.record(i)), expected[i]) << i;
    // Checking names alone would miss a note lost when the storage moved.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(Files.note(1)), 6), "second");
}

// A directory of 100,000 files loads, sorts and gets its notes back; anything that grows faster
// than n log n would not end in time.
TEST_F(FileTable, AHundredThousandFiles) {
    start();
    char name[32];
    for (int i = 0; i < 100000; ++i) {
        // 7919 shares no factor with 100000, so each i gives a different number, in scrambled
        // order. The number is odd exactly when i is, so odd numbers are TXT and even ones dat: i
        // = 1 makes F0007919.TXT, i = 2 makes F0015838.dat.
        std::snprintf(name, sizeof name, "F%07d.%s", (i * 7919) % 100000, i % 2 ? "TXT" : "dat");
        int fd = open(name, O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    // The clock starts after the files are created, so the limit covers loading, sorting, saving
    // and matching, with the checks between them.
    auto t0 = std::chrono::steady_clock::now();
    Config->SortOrder = 3; // half of the records move
    ASSERT_EQ(load_table_shown(), TableLoad::Loaded);
    EXPECT_EQ(Files.EntryCount, 100000u);
    EXPECT_GT(Files.table_size, 65535u);
    for (std::size_t i = 1; i < Files.EntryCount; ++i) {
        const std::uint8_t *a = Files.record(i - 1), *b = Files.record(i);
        // Offset 9 skips 8 bytes of base and the dot; the names made here all have a three-letter
        // extension.
        int ext = std::memcmp(a + 9, b + 9, 3);
        ASSERT_LE(ext, 0) << i;
        if (ext == 0) { // equal keys keep their order
            ASSERT_LT(std::memcmp(a, b, 8), 0) << i;
        }
    }
    EXPECT_EQ(name_field_to_dos(Files.record(0)), "F0000000.DAT");
    EXPECT_EQ(name_field_to_dos(Files.record(50000)), "F0000001.TXT");

    for (std::size_t i = 0; i < Files.EntryCount; ++i)
        set_note(i, std::string(reinterpret_cast<const char *>(Files.record(i)), 8));
    ASSERT_TRUE(save_shown(0));
    // Drops the table that held the notes, so those compared below can only come from the saved
    // database.
    release_file_table();
    open_notes_db();
    ASSERT_EQ(load_table_shown(), TableLoad::Loaded);
    ASSERT_EQ(match_shown(), MatchResult::Matched);
    ASSERT_EQ(Files.EntryCount, 100001u); // and the database
    for (std::size_t i = 0; i < Files.EntryCount; ++i) {
        std::string n = name_field_to_dos(Files.record(i));
        // The database file appeared with the save, after the notes were set, so its record has
        // none to compare.
        if (n != "TAMRO###.DB") {
            ASSERT_EQ(note(i), padded(n.substr(0, 8))) << n;
        }
    }
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    EXPECT_LT(ms, 60000);
}

} // namespace
} // namespace tvx::test
