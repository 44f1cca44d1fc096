// --note FILE read from the directory's names and its database alone: on each fixture the
// answer (standard output and error, status, the files of the directory and the notes kept in
// the state directory) is the whole load's, byte for byte, and the cases that need more than
// names and the database are left to the whole load.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "platform/base/text_mode.h"
#include "platform/fs/dos_disks.h"
#include "store/config_file.h"
#include "store/file_table.h"
#include "store/note_text.h"
#include "store/one_note.h"
#include "support/host_faults.h"
#include "support/program_state.h"
#include "support/test_support.h"
#include "support/tmux.h"

namespace tvx::test {
namespace {

using Tree = std::map<std::string, std::string>;

// The files of a directory (not below it) and their bytes.
Tree files_of(const std::string &dir) {
    Tree tree;
    DIR *d = opendir(dir.c_str());
    if (!d) return tree;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        struct stat st {};
        if (name == "." || name == ".." || lstat((dir + "/" + name).c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        tree[name] = file_bytes(dir + "/" + name);
    }
    closedir(d);
    return tree;
}

// The bytes of a notes database of note size 8: the header, then a record a (DOS name, note).
std::string db(const std::vector<std::pair<const char *, std::string>> &records) {
    std::string data{'\x08', '\x01'};
    for (const auto &[name, note] : records) {
        std::uint8_t field[NameFieldSize];
        if (std::string(name) == DeletedNameField)
            std::memcpy(field, DeletedNameField, NameFieldSize);
        else
            make_name_field(name, field);
        data.append(reinterpret_cast<const char *>(field), NameFieldSize);
        data += '\0';
        std::string n = note;
        n.resize(8, ' ');
        data += n;
    }
    return text_encode(data);
}

struct Answer {
    int status = -1;
    std::string out, err, lost, index, listed;
    Tree files;
    bool then_fast = false; // a read of the file after it needs no whole load
};

// The index of following as rows, without what differs between two copies of a fixture (the
// directory's path, identities, times): whether the directory's digest is known, and each entry.
std::string index_rows(const TempDir &dir) {
    sqlite3 *db = nullptr;
    std::string rows;
    if (sqlite3_open_v2((dir.state + "/tamrovex/follow/state.sqlite").c_str(), &db,
                        SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "(none)";
    }
    for (const char *query :
         {"SELECT digest != 0 FROM directories ORDER BY directory",
          "SELECT name, hex(dos_name), hex(note), pending, born != 0 FROM files ORDER BY name"}) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, query, -1, &st, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                rows += std::string(t ? t : "") + "|";
            }
            rows += "\n";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

// A fixture in a fresh directory and state, made by the real program's script modes.
struct Fixture {
    const char *name;
    std::function<void(TempDir &)> make;
    std::string file;           // the FILE of --note FILE
    bool names_enough;          // read (or set) without the whole load
    const char *text = nullptr; // --note FILE TEXT
};

// --note FILE TEXT, from the current directory and back to it (a run enters FILE's).
void set_note(const std::string &file, const char *text) {
    std::string here;
    dos_get_current_directory(here);
    ScriptRun r = run_script(RunMode::Note, file, text);
    dos_set_current_directory(here);
    ASSERT_EQ(r.status, 0) << r.err;
}

void list() {
    ScriptRun r = run_script(RunMode::List);
    ASSERT_EQ(r.status, 0) << r.err;
}

// Four files, two of them noted by the program's own saves, and a listing since.
void noted_in(TempDir &dir, const std::string &in) {
    for (const char *name : {"a.txt", "b.txt", "Long File Name.text", "c.txt"})
        dir.write(in + name, name);
    set_note(in + "a.txt", "A's note");
    set_note(in + "Long File Name.text", "long one");
    ASSERT_EQ(chdir(in.empty() ? "." : in.c_str()), 0);
    list();
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
}
void noted(TempDir &dir) {
    noted_in(dir, "");
}

// a.txt renamed to a.old and a new a.txt written in its place.
void renamed_and_replaced(TempDir &dir) {
    noted(dir);
    ASSERT_EQ(rename(dir.sub("a.txt").c_str(), dir.sub("a.old").c_str()), 0);
    dir.write("a.txt", "new a");
}

const Fixture Fixtures[] = {
    {"NotedAndListed", noted, "a.txt", true},
    {"ALongNameOfTheCollisionRule", noted, "Long File Name.text", true},
    {"InASubdirectory",
     [](TempDir &dir) {
         dir.mkdir("sub");
         noted_in(dir, "sub/");
     },
     "sub/a.txt", true},
    // A database of another program, with a deleted record, one of a lower-case name field, a
    // note that holds a 10, once listed.
    {"ADatabaseOfAnotherProgram",
     [](TempDir &dir) {
         dir.write("a.txt", "a");
         dir.write("b.txt", "b");
         dir.write("TAMRO###.DB",
                   db({{DeletedNameField, "gone"}, {"a.txt", "lower"}, {"B.TXT", "b\nnote"}}));
         list();
     },
     "b.txt", true},
    {"TheOtherFileOfThatDatabase", nullptr, "a.txt", true}, // made as the one before
    // The rest are the whole load's.
    {"NeverListed",
     [](TempDir &dir) {
         dir.write("a.txt", "a");
         dir.write("TAMRO###.DB", db({{"A.TXT", "by hand"}}));
     },
     "a.txt", false},
    {"AFileWithoutANote", noted, "c.txt", false},
    {"AFileWithAComment",
     [](TempDir &dir) {
         noted(dir);
         setxattr(dir.sub("c.txt").c_str(), "user.xdg.comment", "commented", 9, 0);
     },
     "c.txt", false},
    {"NotAFileThere", noted, "d.txt", false},
    {"ByItsDosName", noted, "LONGFI~1.TEX", false},
    {"InAnotherLetterCase", noted, "A.TXT", false},
    {"RenamedAndReplaced", renamed_and_replaced, "a.old", false},
    {"TheNameOfTheReplacedFile", renamed_and_replaced, "a.txt", false},
    {"ANoteOfAGoneFile",
     [](TempDir &dir) {
         noted(dir);
         ASSERT_EQ(unlink(dir.sub("a.txt").c_str()), 0);
     },
     "Long File Name.text", false},
    {"AFileMovedIn",
     [](TempDir &dir) {
         noted(dir);
         dir.mkdir("other");
         dir.write("other/x.txt", "x");
         set_note("other/x.txt", "moved");
         ASSERT_EQ(rename(dir.sub("other/x.txt").c_str(), dir.sub("x.txt").c_str()), 0);
     },
     "a.txt", false},
    {"TwoRecordsOfOneName",
     [](TempDir &dir) {
         dir.write("a.txt", "a");
         dir.write("TAMRO###.DB", db({{"A.TXT", "first"}, {"A.TXT", "second"}}));
         list();
     },
     "a.txt", false},
    {"ADamagedDatabase",
     [](TempDir &dir) {
         dir.write("a.txt", "a");
         dir.write("TAMRO###.DB", db({{"A.TXT", "whole"}, {"B.TXT", "cut"}}).substr(0, 30));
         list();
     },
     "a.txt", false},
    {"AChangedDatabase",
     [](TempDir &dir) {
         noted(dir);
         dir.write("TAMRO###.DB", db({{"A.TXT", "changed"}, {"LONGFI~1.TEX", "long one"}}));
     },
     "a.txt", false},
    // Sets: the database as the whole load's save writes it, and the index told as it tells it.
    {"ASet", noted, "a.txt", true, "a new note"},
    {"ASetInASubdirectory",
     [](TempDir &dir) {
         dir.mkdir("sub");
         noted_in(dir, "sub/");
     },
     "sub/a.txt", true, "new"},
    {"ASetCutToTheNoteSize", noted, "a.txt", true, "a note longer than two hundred and fifty-five"},
    {"ASetOfTheSameNote", noted, "a.txt", false, "A's note"},
    {"ASetThatHoldsA10AndA13", noted, "Long File Name.text", true, "line\nand\rmore"},
    {"ASetOfTextTheCodePageLacks", noted, "a.txt", true, "\xe2\x82\xac\xf0\x9f\x98\x80"},
    {"ASetThatClears", noted, "a.txt", false, ""},
    {"ASetOfAFileWithoutANote", noted, "c.txt", false, "new"},
    {"ASetBesideAComment",
     [](TempDir &dir) {
         noted(dir);
         setxattr(dir.sub("c.txt").c_str(), "user.xdg.comment", "commented", 9, 0);
         list();
     },
     "a.txt", false, "new"},
    {"ASetOfADatabaseOutOfOrder",
     [](TempDir &dir) {
         dir.write("a.txt", "a");
         dir.write("b.txt", "b");
         dir.write("TAMRO###.DB", db({{"B.TXT", "b"}, {"A.TXT", "a"}}));
         list();
     },
     "a.txt", false, "new"},
    {"ASetOfADatabaseOfAnotherProgram",
     [](TempDir &dir) {
         dir.write("a.txt", "a");
         dir.write("b.txt", "b");
         dir.write("TAMRO###.DB",
                   db({{DeletedNameField, "gone"}, {"a.txt", "lower"}, {"B.TXT", "b\nnote"}}));
         list();
     },
     "b.txt", true, "new"},
    {"ADescriptIonBeside",
     [](TempDir &dir) {
         noted(dir);
         dir.write("descript.ion", "a.txt From the file manager\n");
         list();
     },
     "a.txt", true},
};

// The fixture before it where a case names none.
const Fixture &maker_of(std::size_t k) {
    while (!Fixtures[k].make)
        --k;
    return Fixtures[k];
}

// Makes the fixture in a fresh directory and state and runs --note FILE on it, the names alone
// allowed or not. fast: whether they were enough.
Answer answer(std::size_t k, bool names_allowed, bool &fast) {
    TempDir dir;
    maker_of(k).make(dir);
    reset_program_state();
    std::string start;
    dos_get_current_directory(start);
    const std::string file = Fixtures[k].file;
    const std::size_t slash = file.rfind('/');
    if (slash != std::string::npos) dos_set_current_directory(file.substr(0, slash));
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    std::string note;
    const char *text = Fixtures[k].text;
    fast = read_one_note(base, note, text != nullptr) == OneNote::Found;
    if (fast && text) {
        // As --note FILE TEXT makes its note: the same note is no save at all, and a note
        // cleared is the whole load's to save.
        std::string bytes;
        char32_t lacking;
        const int size = static_cast<int>(note.size());
        if (utf8_to_note(text, bytes, lacking, false) == 0) {
            fit_note(bytes, size);
            fast = bytes != note_bytes(reinterpret_cast<const std::uint8_t *>(note.data()), size) &&
                   !bytes.empty();
        }
    }
    close_directory_files();
    release_file_table();
    dos_set_current_directory(start);
    Answer a;
    ScriptRun r =
        run_script(RunMode::Note, file, text, [&] { dos_refuse_names_alone(!names_allowed); });
    dos_set_current_directory(start);
    a.status = r.status;
    a.out = r.out;
    a.err = r.err;
    const std::string in = slash == std::string::npos ? dir.path : dir.sub(file.substr(0, slash));
    a.files = files_of(in);
    a.lost = run_script(RunMode::Lost).out;
    a.index = index_rows(dir);
    dos_set_current_directory(in);
    reset_program_state();
    a.then_fast = read_one_note(base, note) == OneNote::Found;
    close_directory_files();
    dos_set_current_directory(start);
    dos_set_current_directory(in);
    a.listed = run_script(RunMode::List).out;
    dos_set_current_directory(start);
    host_faults_reset();
    return a;
}

class OneNoteCase : public ::testing::TestWithParam<std::size_t> {};

TEST_P(OneNoteCase, GivesTheWholeLoadsAnswer) {
    const std::size_t k = GetParam();
    bool fast = false, whole_fast = true;
    const Answer names = answer(k, true, fast);
    const Answer whole = answer(k, false, whole_fast);
    EXPECT_EQ(fast, Fixtures[k].names_enough);
    EXPECT_EQ(names.status, whole.status);
    EXPECT_EQ(names.out, whole.out);
    EXPECT_EQ(names.err, whole.err);
    EXPECT_EQ(names.files, whole.files);
    EXPECT_EQ(names.lost, whole.lost);
    EXPECT_EQ(names.index, whole.index);
    EXPECT_EQ(names.then_fast, whole.then_fast);
    EXPECT_EQ(names.listed, whole.listed);
    // A read says something: a note, or why there is none.
    if (!Fixtures[k].text) {
        EXPECT_FALSE(whole.out.empty() && whole.err.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OneNoteCase,
                         ::testing::Range(std::size_t(0), std::size(Fixtures)),
                         [](const ::testing::TestParamInfo<std::size_t> &info) {
                             return std::string(Fixtures[info.param].name);
                         });

// Several files of a pipe, NUL-ended, each read from the names where it can be: the names and
// notes as a whole load gives them, whichever way each went.
TEST(OneNote, FilesFromAPipe) {
    ASSERT_FALSE(tamrovex_binary().empty());
    TempDir dir;
    noted(dir);
    const std::string out = dir.state + "/../one-note-out";
    const std::string command = "printf 'a.txt\\0c.txt\\0Long File Name.text\\0' | " +
                                shell_quote(tamrovex_binary()) + " --note --files-from=- -0 -z >" +
                                shell_quote(out) + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << file_bytes(out);
    using namespace std::string_literals;
    EXPECT_EQ(file_bytes(out), "a.txt\0A's note\0c.txt\0\0Long File Name.text\0long one\0"s);
    unlink(out.c_str());
}

} // namespace
} // namespace tvx::test
