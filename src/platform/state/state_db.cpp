// The user's state database over SQLite (state_db.h).
#include "platform/state/state_db.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/state/recovery.h"

namespace tvx {

namespace {

constexpr char DatabaseName[] = "follow/state.sqlite";
constexpr int BusyMilliseconds = 30000;

// Schema 2: each directory has a number of its own (directories.id), which the index's rows
// carry in place of the path; the view file_paths shows them with the path, as sqlite3 reads
// them. A database of schema 1 is brought to it once (make_schema).
//
// The index by identity is a table of its own, identities, not an index of files: a load that
// records a directory met for the first time writes a million rows, and each of the two
// orders (by name, by inode) is in no order in the other. The rows of files go in by name and
// those of identities after them, sorted by identity (Identities below, written at the
// commit), so that both are written in order. A row of files deleted, replaced or changed
// takes its identity row along (the triggers); one inserted from outside has none until the
// program writes it.
const char *const Schema = R"(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS directories(
  id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, digest INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS files(
  directory INTEGER NOT NULL, name TEXT NOT NULL, dos_name BLOB NOT NULL,
  device INTEGER NOT NULL, inode INTEGER NOT NULL, born INTEGER NOT NULL,
  note BLOB NOT NULL, pending INTEGER NOT NULL, seen INTEGER NOT NULL,
  PRIMARY KEY(directory, name)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS identities(
  device INTEGER NOT NULL, inode INTEGER NOT NULL, directory INTEGER NOT NULL, name TEXT NOT NULL,
  PRIMARY KEY(device, inode, directory, name)) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS files_gone AFTER DELETE ON files BEGIN
  DELETE FROM identities WHERE device = old.device AND inode = old.inode
    AND directory = old.directory AND name = old.name;
END;
CREATE TRIGGER IF NOT EXISTS files_changed AFTER UPDATE OF device, inode, directory, name ON files
BEGIN
  DELETE FROM identities WHERE device = old.device AND inode = old.inode
    AND directory = old.directory AND name = old.name;
  INSERT OR IGNORE INTO identities VALUES(new.device, new.inode, new.directory, new.name);
END;
CREATE VIEW IF NOT EXISTS file_paths AS
  SELECT d.path AS directory, f.name, f.dos_name, f.device, f.inode, f.born, f.note, f.pending,
    f.seen FROM files f JOIN directories d ON d.id = f.directory;
CREATE TABLE IF NOT EXISTS lost(
  id INTEGER PRIMARY KEY, directory TEXT NOT NULL, name TEXT NOT NULL, dos_name BLOB NOT NULL,
  device INTEGER NOT NULL, inode INTEGER NOT NULL, born INTEGER NOT NULL,
  note BLOB NOT NULL, time INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS lost_by_identity ON lost(device, inode);
CREATE INDEX IF NOT EXISTS lost_by_path ON lost(directory, name);
CREATE TABLE IF NOT EXISTS memory(directory TEXT NOT NULL, kind TEXT NOT NULL, bytes BLOB NOT NULL,
  PRIMARY KEY(directory, kind)) WITHOUT ROWID;
INSERT OR IGNORE INTO meta VALUES('schema', '2');
)";

// Schema 1 kept each row's directory as its path, and directories(directory, digest). Its
// tables are put aside before the schema's statements make this one's, and its rows move into
// them after, in the transaction that opens the database; the digests start again from none (the
// next load of each directory looks at it whole once).
const char *const PutAside1 = R"(
DROP INDEX IF EXISTS files_by_identity;
ALTER TABLE files RENAME TO files_1;
DROP TABLE IF EXISTS directories;
)";
const char *const MoveFrom1 = R"(
INSERT INTO directories(path, digest) SELECT DISTINCT directory, 0 FROM files_1 ORDER BY 1;
INSERT INTO files SELECT d.id, f.name, f.dos_name, f.device, f.inode, f.born, f.note, f.pending,
  f.seen FROM files_1 f JOIN directories d ON d.path = f.directory ORDER BY d.id, f.name;
INSERT INTO identities SELECT device, inode, directory, name FROM files ORDER BY 1, 2, 3, 4;
DROP TABLE files_1;
UPDATE meta SET value = '2' WHERE key = 'schema';
)";

struct StateDb {
    sqlite3 *db = nullptr;
    std::string wal; // the path of its write-ahead log
    bool tried = false;
    bool said = false;
    std::string problem;
    std::string folder, path; // of the open database
    dev_t device = 0;         // the open database file's identity
    ino_t inode = 0;
};
StateDb State;

// The numbers of the directories met this run, by path: a row once made keeps its number (no
// row of directories is ever replaced), so only a transaction rolled back forgets them.
std::unordered_map<std::string, std::int64_t> DirectoryIds;

// The statements prepared once a run, by their text: a load or a save of a million files makes
// a million of the same few changes.
std::unordered_map<std::string, sqlite3_stmt *> Prepared;
// The same, by the address of a text that stays (a literal): found without a copy of it.
std::unordered_map<const char *, sqlite3_stmt *> PreparedAt;

void finalize_prepared() {
    for (auto &[sql, s] : Prepared)
        sqlite3_finalize(s);
    Prepared.clear();
    PreparedAt.clear();
}

class Statement {
  public:
    // A literal's text: prepared once, looked up by its address.
    explicit Statement(const char *literal) {
        if (!State.db) return;
        auto at = PreparedAt.find(literal);
        if (at != PreparedAt.end()) {
            s_ = at->second;
            return;
        }
        prepare(literal);
        if (s_) PreparedAt.emplace(literal, s_);
    }
    explicit Statement(const std::string &sql) { prepare(sql); }
    void prepare(const std::string &sql) {
        if (!State.db) return;
        auto at = Prepared.find(sql);
        if (at != Prepared.end()) {
            s_ = at->second;
        } else if (sqlite3_prepare_v2(State.db, sql.c_str(), -1, &s_, nullptr) == SQLITE_OK && s_) {
            Prepared.emplace(sql, s_);
        } else {
            sqlite3_finalize(s_);
            s_ = nullptr;
        }
    }
    ~Statement() {
        if (!s_) return;
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    bool ok() const { return s_ != nullptr; }
    Statement &text(int i, const std::string &v) {
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &blob(int i, const void *p, std::size_t n) {
        sqlite3_bind_blob(s_, i, n ? p : "", static_cast<int>(n), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &number(int i, std::int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return s_ ? sqlite3_step(s_) : SQLITE_ERROR; }
    std::int64_t column(int i) { return sqlite3_column_int64(s_, i); }
    std::string column_text(int i) {
        const void *p = sqlite3_column_blob(s_, i);
        int n = sqlite3_column_bytes(s_, i);
        return p ? std::string(static_cast<const char *>(p), static_cast<std::size_t>(n)) : "";
    }

  private:
    sqlite3_stmt *s_ = nullptr;
};

bool run(const char *sql) {
    return State.db && sqlite3_exec(State.db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void set_problem(const std::string &text) {
    if (State.problem.empty()) State.problem = text;
}

// Whatever stands at path is a regular file of this user that can be read and written, or
// nothing: true. A FIFO, a device or a directory there, or a file that cannot be read, is
// never opened (an open could block, or a write destroy what cannot be read).
bool usable_file(const std::string &path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode)) {
        set_problem(path + ": not a regular file");
        return false;
    }
    if (access(path.c_str(), R_OK | W_OK) != 0) {
        set_problem(path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

// The bytes of an older state file, read without blocking: 0, 1 none, 2 it cannot be read.
int read_old_file(const std::string &path, std::string &bytes) {
    bytes.clear();
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 1 : 2;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return 2;
    }
    close(fd);
    return read_whole_file(path, bytes) == 0 ? 0 : 2;
}

// The entries of an older "follow/notes-index" or "follow/notes-lost" (magic, then entries of
// u32 length, u64 device, u64 inode, i64 born, i64 time, u8+machine, u16+directory, u16+name,
// 12 bytes name field, u8+note, little-endian), up to the first that cannot be read.
std::vector<StateEntry> old_entries(const std::string &bytes, const char *magic) {
    std::vector<StateEntry> out;
    if (bytes.size() < 8 || bytes.compare(0, 8, magic) != 0) return out;
    std::size_t at = 8;
    auto number = [&](std::size_t &p, std::size_t end, int n, std::uint64_t &v) {
        if (end - p < static_cast<std::size_t>(n)) return false;
        v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[p + i])) << (8 * i);
        p += static_cast<std::size_t>(n);
        return true;
    };
    auto text = [&](std::size_t &p, std::size_t end, int n, std::string &s) {
        std::uint64_t size;
        if (!number(p, end, n, size) || end - p < size) return false;
        s.assign(bytes, p, size);
        p += size;
        return true;
    };
    while (bytes.size() - at >= 4) {
        std::uint64_t length = 0;
        std::size_t p = at;
        number(p, bytes.size(), 4, length);
        if (bytes.size() - p < length) break;
        std::size_t end = p + length;
        StateEntry e;
        std::uint64_t born, time;
        std::string machine;
        if (!number(p, end, 8, e.device) || !number(p, end, 8, e.inode) ||
            !number(p, end, 8, born) || !number(p, end, 8, time) || !text(p, end, 1, machine) ||
            !text(p, end, 2, e.directory) || !text(p, end, 2, e.name) || end - p < 12)
            break;
        std::memcpy(e.field, bytes.data() + p, 12);
        p += 12;
        if (!text(p, end, 1, e.note)) break;
        e.born = static_cast<std::int64_t>(born);
        e.time = static_cast<std::int64_t>(time);
        out.push_back(std::move(e));
        at = end;
    }
    return out;
}

// The older files are read once into the database and kept, renamed "*.imported"; one that
// cannot be read stays as it is, and is said.
void import_old_files(const std::string &state) {
    struct Old {
        const char *name, *magic;
        bool lost;
    };
    for (const Old &old : {Old{"follow/notes-index", "TVXNIDX1", false},
                           Old{"follow/notes-lost", "TVXLOST1", true}}) {
        std::string path = state + "/" + old.name, bytes;
        int read = read_old_file(path, bytes);
        if (read == 1) continue;
        if (read == 2) {
            set_problem(path + ": cannot be read (left as it is)");
            continue;
        }
        if (state_db_begin() != 0) return;
        bool ok = true;
        for (StateEntry &e : old_entries(bytes, old.magic)) {
            e.device = volume_of(e.directory, e.device);
            ok = (old.lost ? state_db_put_lost(e) : state_db_put_file(e)) == 0 && ok;
        }
        if (!ok || state_db_commit() != 0) {
            state_db_rollback();
            return;
        }
        rename(path.c_str(), (path + ".imported").c_str());
    }
}

std::int64_t now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

StateEntry entry_of(Statement &s, bool lost) {
    // Both tables' columns in one order: directory, name, dos_name, device, inode, born, note,
    // then pending, seen (files) or id, time (lost).
    StateEntry e;
    e.directory = s.column_text(0);
    e.name = s.column_text(1);
    std::string field = s.column_text(2);
    std::memcpy(e.field, field.data(), field.size() < 12 ? field.size() : 12);
    e.device = static_cast<std::uint64_t>(s.column(3));
    e.inode = static_cast<std::uint64_t>(s.column(4));
    e.born = s.column(5);
    e.note = s.column_text(6);
    if (lost) {
        e.id = s.column(7);
        e.time = s.column(8);
    } else {
        e.pending = s.column(7) != 0;
        e.time = s.column(8);
    }
    return e;
}

int collect(Statement &s, std::vector<StateEntry> &out, bool lost) {
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        out.push_back(entry_of(s, lost));
    return rc == SQLITE_DONE ? 0 : 1;
}

// The entries of one identity in entry_of's order, each directory's path first.
constexpr char FilesOfIdentity[] =
    "SELECT d.path, f.name, f.dos_name, f.device, f.inode, f.born, f.note, f.pending, f.seen "
    "FROM identities i JOIN files f ON f.directory = i.directory AND f.name = i.name "
    "JOIN directories d ON d.id = f.directory "
    "WHERE i.device = ?1 AND i.inode = ?2 AND f.device = i.device AND f.inode = i.inode";

// The identity rows of the entries put in this transaction, written at its commit (or before
// anything that reads or deletes them) in their order.
struct IdentityRow {
    std::int64_t device, inode, directory;
    std::string name;
    bool operator<(const IdentityRow &o) const {
        if (device != o.device) return device < o.device;
        if (inode != o.inode) return inode < o.inode;
        if (directory != o.directory) return directory < o.directory;
        return name < o.name;
    }
};
std::vector<IdentityRow> Identities;

bool write_identities() {
    if (Identities.empty()) return true;
    std::sort(Identities.begin(), Identities.end());
    bool ok = true;
    for (const IdentityRow &r : Identities) {
        Statement s("INSERT OR IGNORE INTO identities VALUES(?1, ?2, ?3, ?4)");
        s.number(1, r.device).number(2, r.inode).number(3, r.directory).text(4, r.name);
        ok = s.step() == SQLITE_DONE && ok;
    }
    Identities.clear();
    return ok;
}
constexpr char LostColumns[] =
    "SELECT directory, name, dos_name, device, inode, born, note, id, time FROM lost ";

// The schema version of the database as it was opened, none for a new one: false when it could
// not be read.
bool schema_version(std::string &version) {
    version.clear();
    {
        Statement meta("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'meta'");
        if (meta.step() != SQLITE_ROW) return false;
        if (meta.column(0) == 0) return true; // a new database
    }
    Statement s("SELECT value FROM meta WHERE key = 'schema'");
    if (s.step() == SQLITE_ROW) version = s.column_text(0);
    return true;
}

// This version's schema made, an older one's rows brought into it: false when it could not be.
bool make_schema() {
    std::string version;
    if (!schema_version(version)) return false;
    const bool from_1 = version == "1";
    return (!from_1 || run(PutAside1)) && run(Schema) && (!from_1 || run(MoveFrom1));
}

// The number of a directory of the index: 0 when it has none (and make is false, or it could
// not be made).
std::int64_t directory_id(const std::string &path, bool make) {
    auto known = DirectoryIds.find(path);
    if (known != DirectoryIds.end()) return known->second;
    std::int64_t id = 0;
    {
        Statement s("SELECT id FROM directories WHERE path = ?1");
        s.text(1, path);
        if (s.step() == SQLITE_ROW) id = s.column(0);
    }
    if (!id && make) {
        Statement s("INSERT INTO directories(path, digest) VALUES(?1, 0)");
        s.text(1, path);
        if (s.step() == SQLITE_DONE) id = sqlite3_last_insert_rowid(State.db);
    }
    if (id) DirectoryIds.emplace(path, id);
    return id;
}

} // namespace

std::uint64_t volume_of(const std::string &path, std::uint64_t device) {
    struct statfs fs {};
    if (statfs(path.c_str(), &fs) != 0) return device;
    std::uint64_t id = 0;
    std::memcpy(&id, &fs.f_fsid, sizeof id < sizeof fs.f_fsid ? sizeof id : sizeof fs.f_fsid);
    return id ? id : device;
}

int state_db_open() {
    if (State.db) return 0;
    if (State.tried) return 1;
    State.tried = true;
    std::string state = state_directory();
    if (state.empty()) {
        set_problem("no state directory (HOME is not set)");
        return 1;
    }
    const std::string folder = state + "/follow";
    if (!make_directories(folder)) {
        set_problem(state + ": " + std::strerror(errno ? errno : ENOTDIR));
        return 1;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        set_problem(folder + ": " + std::strerror(errno));
        return 1;
    }
    std::string path = state + "/" + DatabaseName;
    for (const char *tail : {"", "-wal", "-shm", "-journal"})
        if (!usable_file(path + tail)) return 1;
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW |
                                 SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        set_problem(path + ": " + (db ? sqlite3_errmsg(db) : "cannot be opened"));
        sqlite3_close(db);
        return 1;
    }
    sqlite3_busy_timeout(db, BusyMilliseconds);
    State.db = db;
    State.folder = folder;
    State.path = path;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        State.device = st.st_dev;
        State.inode = st.st_ino;
    }
    // A row replaced (INSERT OR REPLACE) takes its identity row along: the delete trigger.
    run("PRAGMA recursive_triggers=ON");
    State.wal = path + "-wal";
    // A file that is not this database is left as it is.
    // A commit survives the program killed at any point; one that must also survive the
    // machine's end is made durable (state_db_begin(true)).
    // A load that records a million files touches pages all over the identity index: a page
    // cache of up to 64 MiB (taken as it is used) keeps them from being read again and again.
    run("PRAGMA cache_size=-262144");
    if (!run("PRAGMA journal_mode=WAL") || !run("PRAGMA synchronous=NORMAL") ||
        !run("BEGIN IMMEDIATE")) {
        set_problem(path + ": " + sqlite3_errmsg(db));
        sqlite3_close(db);
        State.db = nullptr;
        return 1;
    }
    bool made = make_schema();
    if (!made || !run("COMMIT")) {
        set_problem(path + ": " + sqlite3_errmsg(db));
        run("ROLLBACK");
        sqlite3_close(db);
        State.db = nullptr;
        return 1;
    }
    import_old_files(state);
    return 0;
}

const std::string &state_db_problem() {
    return State.problem;
}

bool state_db_ready() {
    return State.db != nullptr;
}

int state_db_check() {
    if (!State.db) return state_db_open();
    std::string problem;
    struct stat st {};
    if (stat(State.path.c_str(), &st) != 0)
        problem = State.path + ": " + std::strerror(errno);
    else if (st.st_dev != State.device || st.st_ino != State.inode)
        problem = State.path + ": replaced since it was opened";
    else if (access(State.folder.c_str(), W_OK | X_OK) != 0)
        problem = State.folder + ": " + std::strerror(errno);
    if (problem.empty()) return 0;
    // Closed for the rest of the run. A warning said before (an older file that could not be
    // read) does not stand for this problem: it is said too.
    finalize_prepared();
    sqlite3_close(State.db);
    State.db = nullptr;
    State.problem = problem;
    State.said = false;
    return 1;
}

bool state_db_problem_said() {
    bool said = State.said;
    State.said = true;
    return said;
}

int state_db_files_in(const std::string &directory, std::vector<StateEntry> &out) {
    if (state_db_open() != 0) return 1;
    const std::int64_t id = directory_id(directory, false);
    if (!id) return 0;
    // The rows of one directory by their key alone: its path is the one asked for.
    Statement s("SELECT ?2, name, dos_name, device, inode, born, note, pending, seen FROM files "
                "WHERE directory = ?1");
    s.number(1, id).text(2, directory);
    return collect(s, out, false);
}

int state_db_files_with_identity(std::uint64_t device, std::uint64_t inode,
                                 std::vector<StateEntry> &out) {
    if (state_db_open() != 0) return 1;
    if (!write_identities()) return 1;
    Statement s(FilesOfIdentity);
    s.number(1, static_cast<std::int64_t>(device)).number(2, static_cast<std::int64_t>(inode));
    return collect(s, out, false);
}

int state_db_lost_with_identity(std::uint64_t device, std::uint64_t inode,
                                std::vector<StateEntry> &out) {
    if (state_db_open() != 0) return 1;
    Statement s((std::string(LostColumns) + "WHERE device = ?1 AND inode = ?2 ORDER BY id"));
    s.number(1, static_cast<std::int64_t>(device)).number(2, static_cast<std::int64_t>(inode));
    return collect(s, out, true);
}

int state_db_lost_in(const std::string &directory, std::vector<StateEntry> &out) {
    if (state_db_open() != 0) return 1;
    Statement s((std::string(LostColumns) + "WHERE directory = ?1 ORDER BY id"));
    s.text(1, directory);
    return collect(s, out, true);
}

int state_db_lost_all(std::vector<StateEntry> &out) {
    if (state_db_open() != 0) return 1;
    Statement s((std::string(LostColumns) + "ORDER BY id"));
    return collect(s, out, true);
}

std::int64_t state_db_count(const char *table) {
    if (state_db_open() != 0) return -1;
    Statement s(std::string("SELECT count(*) FROM ") + table);
    return s.step() == SQLITE_ROW ? s.column(0) : -1;
}

bool state_db_any(const char *table) {
    if (state_db_open() != 0) return false;
    Statement s(std::string("SELECT EXISTS(SELECT 1 FROM ") + table + ")");
    return s.step() == SQLITE_ROW && s.column(0) != 0;
}

int state_db_file_at(const std::string &directory, const std::string &name, StateEntry &out,
                     bool &found) {
    found = false;
    if (state_db_open() != 0) return 1;
    const std::int64_t id = directory_id(directory, false);
    if (!id) return 0;
    Statement s("SELECT ?3, name, dos_name, device, inode, born, note, pending, seen FROM files "
                "WHERE directory = ?1 AND name = ?2");
    s.number(1, id).text(2, name).text(3, directory);
    int rc = s.step();
    if (rc == SQLITE_ROW) {
        out = entry_of(s, false);
        found = true;
        return 0;
    }
    return rc == SQLITE_DONE ? 0 : 1;
}

int state_db_begin(bool durable) {
    if (state_db_open() != 0) return 1;
    run(durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    return run("BEGIN IMMEDIATE") ? 0 : 1;
}

// The program that opens the database when no other has it open reads its write-ahead log
// whole (SQLite's recovery), and a program ends without closing it: a log that a large
// transaction grew (a load that recorded a million files) is emptied into the database and cut
// to nothing, so that the next start does not read it.
constexpr off_t MostWalBytes = off_t(16) << 20;

int state_db_commit() {
    if (!write_identities() || !run("COMMIT")) {
        state_db_rollback();
        return 1;
    }
    struct stat wal {};
    if (stat(State.wal.c_str(), &wal) == 0 && wal.st_size > MostWalBytes)
        run("PRAGMA wal_checkpoint(TRUNCATE)");
    return 0;
}

void state_db_rollback() {
    if (State.db && !sqlite3_get_autocommit(State.db)) run("ROLLBACK");
    DirectoryIds.clear(); // a directory numbered in it is not
    Identities.clear();
}

int state_db_put_file(const StateEntry &e) {
    const std::int64_t id = directory_id(e.directory, true);
    if (!id) return 1;
    Statement s("INSERT OR REPLACE INTO files VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    s.number(1, id).text(2, e.name).blob(3, e.field, 12);
    s.number(4, static_cast<std::int64_t>(e.device)).number(5, static_cast<std::int64_t>(e.inode));
    s.number(6, e.born).blob(7, e.note.data(), e.note.size()).number(8, e.pending);
    s.number(9, e.time ? e.time : now());
    if (s.step() != SQLITE_DONE) return 1;
    Identities.push_back(
        {static_cast<std::int64_t>(e.device), static_cast<std::int64_t>(e.inode), id, e.name});
    // Outside a transaction each change is one of its own.
    return sqlite3_get_autocommit(State.db) && !write_identities() ? 1 : 0;
}

int state_db_delete_file(const std::string &directory, const std::string &name) {
    const std::int64_t id = directory_id(directory, false);
    if (!id) return 0;
    if (!write_identities()) return 1;
    Statement s("DELETE FROM files WHERE directory = ?1 AND name = ?2");
    s.number(1, id).text(2, name);
    return s.step() == SQLITE_DONE ? 0 : 1;
}

int state_db_clear_pending(const std::string &directory) {
    const std::int64_t id = directory_id(directory, false);
    if (!id) return 0;
    Statement s("UPDATE files SET pending = 0 WHERE directory = ?1 AND pending != 0");
    s.number(1, id);
    return s.step() == SQLITE_DONE ? 0 : 1;
}

int state_db_clear_pending_of(const std::string &directory, const std::string &name) {
    const std::int64_t id = directory_id(directory, false);
    if (!id) return 0;
    Statement s("UPDATE files SET pending = 0 WHERE directory = ?1 AND name = ?2 AND pending != 0");
    s.number(1, id).text(2, name);
    return s.step() == SQLITE_DONE ? 0 : 1;
}

int state_db_put_lost(const StateEntry &e) {
    if (state_db_delete_lost_path(e.directory, e.name) < 0) return 1;
    Statement s("INSERT INTO lost(directory, name, dos_name, device, inode, born, note, time) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    s.text(1, e.directory).text(2, e.name).blob(3, e.field, 12);
    s.number(4, static_cast<std::int64_t>(e.device)).number(5, static_cast<std::int64_t>(e.inode));
    s.number(6, e.born).blob(7, e.note.data(), e.note.size()).number(8, e.time ? e.time : now());
    if (s.step() != SQLITE_DONE) return 1;
    // Past the cap the oldest go: rows are numbered in the order they came.
    Statement cap("DELETE FROM lost WHERE id <= (SELECT max(id) FROM lost) - ?1");
    cap.number(1, MostLostNotes);
    return cap.step() == SQLITE_DONE ? 0 : 1;
}

std::int64_t state_db_cap_files(std::int64_t most) {
    const std::int64_t count = state_db_count("files");
    if (count < 0) return -1;
    if (count <= most) return 0;
    if (!write_identities()) return -1;
    Statement s("DELETE FROM files WHERE (directory, name) IN (SELECT directory, name FROM files "
                "WHERE pending = 0 ORDER BY seen LIMIT ?1)");
    s.number(1, count - most);
    if (s.step() != SQLITE_DONE) return -1;
    return sqlite3_changes(State.db);
}

int state_db_delete_lost(std::int64_t id) {
    Statement s("DELETE FROM lost WHERE id = ?1");
    s.number(1, id);
    return s.step() == SQLITE_DONE ? 0 : 1;
}

int state_db_delete_lost_path(const std::string &directory, const std::string &name) {
    Statement s("DELETE FROM lost WHERE directory = ?1 AND name = ?2");
    s.text(1, directory).text(2, name);
    if (s.step() != SQLITE_DONE) return -1;
    return sqlite3_changes(State.db);
}

std::uint64_t state_db_digest(const std::string &directory) {
    if (state_db_open() != 0) return 0;
    Statement s("SELECT digest FROM directories WHERE path = ?1");
    s.text(1, directory);
    return s.step() == SQLITE_ROW ? static_cast<std::uint64_t>(s.column(0)) : 0;
}

int state_db_set_digest(const std::string &directory, std::uint64_t digest) {
    // Its number stays: the rows of the index carry it.
    Statement s("INSERT INTO directories(path, digest) VALUES(?1, ?2) "
                "ON CONFLICT(path) DO UPDATE SET digest = excluded.digest");
    s.text(1, directory).number(2, static_cast<std::int64_t>(digest));
    return s.step() == SQLITE_DONE ? 0 : 1;
}

int state_db_memory_read(const std::string &directory, const char *kind, std::string &bytes) {
    bytes.clear();
    // A memory of an older version, in a file of its own, is read until the next write.
    if (state_db_open() != 0) return memory_read(directory, kind, bytes);
    Statement s("SELECT bytes FROM memory WHERE directory = ?1 AND kind = ?2");
    s.text(1, directory).text(2, kind);
    if (s.step() != SQLITE_ROW) return memory_read(directory, kind, bytes);
    bytes = s.column_text(0);
    return 0;
}

int state_db_memory_write(const std::string &directory, const char *kind,
                          const std::string &bytes) {
    if (state_db_open() != 0) return memory_write(directory, kind, bytes);
    Statement s("INSERT OR REPLACE INTO memory VALUES(?1, ?2, ?3)");
    s.text(1, directory).text(2, kind).blob(3, bytes.data(), bytes.size());
    return s.step() == SQLITE_DONE ? 0 : 1;
}

void state_db_reset() {
    finalize_prepared();
    DirectoryIds.clear();
    Identities.clear();
    if (State.db) sqlite3_close(State.db);
    State = StateDb{};
}

} // namespace tvx
