// The state database's caps, on a database of the test's own state directory: the index lets
// its oldest entries go (never a pending one), the lost-and-found its oldest notes.
#include <gtest/gtest.h>

#include <sqlite3.h>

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

} // namespace
} // namespace tvx::test
