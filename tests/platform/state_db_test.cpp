// The state database's caps, on a database of the test's own state directory: the index lets
// its oldest entries go (never a pending one), the lost-and-found its oldest notes. A database
// of the older schema is brought to the new one with every row.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/state/recovery.h"
#include "platform/state/state_db.h"
#include "support/program_state.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

struct StateDbCaps : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        reset_program_state();
        ASSERT_EQ(state_db_open(), 0) << state_db_problem();
    }
    void TearDown() override { state_db_reset(); }
    static StateEntry entry(const std::string &name, std::int64_t seen, bool pending = false) {
        StateEntry e;
        e.directory = "/d";
        e.name = name;
        e.device = 1;
        e.inode = 100 + static_cast<std::uint64_t>(seen);
        e.note = "note of " + name;
        e.pending = pending;
        e.time = seen;
        return e;
    }
    static std::vector<std::string> names_in(const std::string &directory, bool lost) {
        std::vector<StateEntry> got;
        EXPECT_EQ(lost ? state_db_lost_in(directory, got) : state_db_files_in(directory, got), 0);
        std::vector<std::string> names;
        for (const StateEntry &e : got)
            names.push_back(e.name);
        return names;
    }
};

TEST_F(StateDbCaps, TheIndexLetsItsOldestEntriesGoButNoPendingOne) {
    ASSERT_EQ(state_db_begin(), 0);
    // Seen in the order 3, 1, 5, 2, 4; "p" the oldest of all but pending.
    for (std::int64_t seen : {3, 1, 5, 2, 4})
        ASSERT_EQ(state_db_put_file(entry("f" + std::to_string(seen), seen)), 0);
    ASSERT_EQ(state_db_put_file(entry("p", 0, true)), 0);
    EXPECT_EQ(state_db_cap_files(10), 0);
    EXPECT_EQ(state_db_cap_files(4), 2);
    ASSERT_EQ(state_db_commit(), 0);
    EXPECT_EQ(names_in("/d", false), (std::vector<std::string>{"f3", "f4", "f5", "p"}));
    EXPECT_EQ(MostIndexedFiles, 10'000'000); // every note of ten million files
}

TEST_F(StateDbCaps, TheLostAndFoundLetsItsOldestNotesGo) {
    ASSERT_EQ(state_db_begin(), 0);
    ASSERT_EQ(state_db_put_lost(entry("oldest", 1)), 0);
    ASSERT_EQ(state_db_put_lost(entry("older", 2)), 0);
    ASSERT_EQ(state_db_commit(), 0);
    // A row numbered MostLostNotes (as if that many had come): the next one makes the oldest go.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((state_directory() + "/follow/state.sqlite").c_str(), &db), SQLITE_OK);
    const std::string sql = "INSERT INTO lost VALUES(" + std::to_string(MostLostNotes) +
                            ", '/d', 'recent', x'', 1, 1, 0, 'n', 3)";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(state_db_begin(), 0);
    ASSERT_EQ(state_db_put_lost(entry("newest", 4)), 0);
    ASSERT_EQ(state_db_commit(), 0);
    EXPECT_EQ(names_in("/d", true), (std::vector<std::string>{"older", "recent", "newest"}));
}

// Schema 1 as the earlier version made it: each row of the index with its directory's path.
constexpr char SchemaOne[] = R"(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID;
CREATE TABLE files(
  directory TEXT NOT NULL, name TEXT NOT NULL, dos_name BLOB NOT NULL,
  device INTEGER NOT NULL, inode INTEGER NOT NULL, born INTEGER NOT NULL,
  note BLOB NOT NULL, pending INTEGER NOT NULL, seen INTEGER NOT NULL,
  PRIMARY KEY(directory, name)) WITHOUT ROWID;
CREATE INDEX files_by_identity ON files(device, inode);
CREATE TABLE lost(
  id INTEGER PRIMARY KEY, directory TEXT NOT NULL, name TEXT NOT NULL, dos_name BLOB NOT NULL,
  device INTEGER NOT NULL, inode INTEGER NOT NULL, born INTEGER NOT NULL,
  note BLOB NOT NULL, time INTEGER NOT NULL);
CREATE INDEX lost_by_identity ON lost(device, inode);
CREATE INDEX lost_by_path ON lost(directory, name);
CREATE TABLE directories(directory TEXT PRIMARY KEY, digest INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE memory(directory TEXT NOT NULL, kind TEXT NOT NULL, bytes BLOB NOT NULL,
  PRIMARY KEY(directory, kind)) WITHOUT ROWID;
INSERT INTO meta VALUES('schema', '1');
INSERT INTO files VALUES('/a', 'x.txt', x'58202020202020205458540000', 1, 11, 5, 'note x', 0, 7);
INSERT INTO files VALUES('/a', 'y.txt', x'59202020202020205458540000', 1, 12, 0, 'note y', 1, 8);
INSERT INTO files VALUES('/b', 'z.txt', x'5A202020202020205458540000', 2, 13, 0, '', 0, 9);
INSERT INTO directories VALUES('/a', 77);
INSERT INTO lost VALUES(1, '/a', 'gone.txt', x'', 1, 14, 0, 'a lost note', 3);
INSERT INTO memory VALUES('/a', 'descript', 'bytes');
)";

std::string query(const std::string &sql) {
    sqlite3 *db = nullptr;
    std::string out;
    EXPECT_EQ(sqlite3_open((state_directory() + "/follow/state.sqlite").c_str(), &db), SQLITE_OK);
    auto row = [](void *to, int n, char **values, char **) {
        auto &text = *static_cast<std::string *>(to);
        for (int i = 0; i < n; ++i)
            text += std::string(i ? "|" : "") + (values[i] ? values[i] : "NULL");
        text += "\n";
        return 0;
    };
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), row, &out, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return out;
}

TEST(StateDbSchema, ADatabaseOfSchemaOneIsBroughtToTwoWithEveryRow) {
    TempDir dir;
    reset_program_state();
    ASSERT_TRUE(make_directories(state_directory() + "/follow"));
    query(SchemaOne);
    ASSERT_EQ(state_db_open(), 0) << state_db_problem();
    std::vector<StateEntry> a, z;
    ASSERT_EQ(state_db_files_in("/a", a), 0);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].path() + " " + a[0].note, "/a/x.txt note x");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(a[0].field), 3), "X  ");
    EXPECT_EQ(a[0].born, 5);
    EXPECT_EQ(a[1].path() + " " + a[1].note + " " + std::to_string(a[1].pending),
              "/a/y.txt note y 1");
    ASSERT_EQ(state_db_files_with_identity(2, 13, z), 0);
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z[0].path(), "/b/z.txt");
    // The digests start again; the lost-and-found and the memories are as they were.
    EXPECT_EQ(state_db_digest("/a"), 0u);
    std::vector<StateEntry> lost;
    ASSERT_EQ(state_db_lost_in("/a", lost), 0);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].note, "a lost note");
    std::string memory;
    EXPECT_EQ(state_db_memory_read("/a", "descript", memory), 0);
    EXPECT_EQ(memory, "bytes");

    // A directory keeps its number when its digest is written; a new one gets one of its own.
    ASSERT_EQ(state_db_begin(), 0);
    ASSERT_EQ(state_db_set_digest("/a", 5), 0);
    StateEntry w = a[0];
    w.directory = "/c";
    ASSERT_EQ(state_db_put_file(w), 0);
    ASSERT_EQ(state_db_commit(), 0);
    state_db_reset();
    ASSERT_EQ(state_db_open(), 0); // opened again: nothing to bring up
    EXPECT_EQ(state_db_digest("/a"), 5u);
    EXPECT_EQ(query("SELECT value FROM meta WHERE key = 'schema'"), "2\n");
    EXPECT_EQ(query("SELECT directory, name, note FROM file_paths ORDER BY 1, 2"),
              "/a|x.txt|note x\n/a|y.txt|note y\n/b|z.txt|\n/c|x.txt|note x\n");
    EXPECT_EQ(query("SELECT count(*) FROM files WHERE directory NOT IN "
                    "(SELECT id FROM directories)"),
              "0\n");
    state_db_reset();
}

// A program ends without closing the database, and the next one to open it reads its whole
// write-ahead log: a transaction that grew the log (a directory recorded for the first time)
// leaves none behind.
TEST_F(StateDbCaps, ALargeTransactionLeavesNoLogBehind) {
    const std::string wal = state_directory() + "/follow/state.sqlite-wal";
    ASSERT_EQ(state_db_begin(), 0);
    StateEntry e = entry("f", 1);
    e.note.assign(255, 'n');
    for (int i = 0; i < 60000; ++i) {
        e.name = "file " + std::to_string(i);
        e.inode = static_cast<std::uint64_t>(1000 + i);
        ASSERT_EQ(state_db_put_file(e), 0);
    }
    ASSERT_EQ(state_db_commit(), 0);
    struct stat st {};
    ASSERT_EQ(stat(wal.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(state_db_count("files"), 60000);
}

// The index by identity follows every change of an entry: put (in a transaction or alone),
// replaced with another inode, deleted, capped.
TEST_F(StateDbCaps, AnEntryIsFoundByItsIdentityAsItIsNow) {
    auto at = [](std::uint64_t inode) {
        std::vector<StateEntry> got;
        EXPECT_EQ(state_db_files_with_identity(1, inode, got), 0);
        std::string names;
        for (const StateEntry &e : got)
            names += e.path() + " ";
        return names;
    };
    StateEntry e = entry("f", 1);       // inode 101
    ASSERT_EQ(state_db_put_file(e), 0); // no transaction: a change of its own
    EXPECT_EQ(at(101), "/d/f ");
    ASSERT_EQ(state_db_begin(), 0);
    e.inode = 102;
    ASSERT_EQ(state_db_put_file(e), 0);
    EXPECT_EQ(at(102), "/d/f "); // read in the same transaction
    ASSERT_EQ(state_db_put_file(entry("g", 3)), 0);
    ASSERT_EQ(state_db_commit(), 0);
    EXPECT_EQ(at(101), "");
    EXPECT_EQ(at(102), "/d/f ");
    ASSERT_EQ(state_db_begin(), 0);
    ASSERT_EQ(state_db_delete_file("/d", "f"), 0);
    EXPECT_EQ(state_db_cap_files(0), 1);
    ASSERT_EQ(state_db_commit(), 0);
    EXPECT_EQ(at(102), "");
    EXPECT_EQ(at(103), "");
    EXPECT_EQ(query("SELECT count(*) FROM identities"), "0\n");
}

TEST(StateDbSchema, ADirectoryNumberedInATransactionRolledBackIsNotKept) {
    TempDir dir;
    reset_program_state();
    ASSERT_EQ(state_db_open(), 0) << state_db_problem();
    StateEntry r, s;
    r.directory = "/r";
    s.directory = "/s";
    r.name = s.name = "f";
    r.inode = 1;
    s.inode = 2;
    ASSERT_EQ(state_db_begin(), 0);
    ASSERT_EQ(state_db_put_file(r), 0);
    state_db_rollback();
    // /s takes the number /r had in the rollback: /r's row must not go under it.
    ASSERT_EQ(state_db_begin(), 0);
    ASSERT_EQ(state_db_put_file(s), 0);
    ASSERT_EQ(state_db_put_file(r), 0);
    ASSERT_EQ(state_db_commit(), 0);
    EXPECT_EQ(query("SELECT directory, name, inode FROM file_paths ORDER BY 1"),
              "/r|f|1\n/s|f|2\n");
    state_db_reset();
}

} // namespace
} // namespace tvx::test
