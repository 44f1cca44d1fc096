// The command line of the real binary: each case gives the arguments and the directory before,
// and expects standard output, standard error, the status and every file afterwards, byte for
// byte.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/script_modes.h"
#include "platform/base/ascii.h"
#include "platform/base/text_mode.h"
#include "platform/base/utf8.h"
#include "platform/fs/dos_comment.h"
#include "platform/fs/dos_disks.h"
#include "platform/fs/dos_names.h"
#include "platform/state/recovery.h"
#include "store/file_table.h"
#include "store/notes_db.h"
#include "support/host_faults.h"
#include "support/test_support.h"
#include "support/tmux.h"

extern char **environ;

namespace tvx::test {
namespace {

// Path (relative to the directory; "sub/" for a sub-directory) -> bytes.
using Tree = std::map<std::string, std::string>;

struct Outcome {
    int status = -1;
    std::string out, err;
    long peak_kib = 0; // the run's peak resident memory
};

// Runs the binary in the current directory, standard input from /dev/null.
Outcome run_binary(const std::vector<std::string> &args) {
    Outcome r;
    std::string binary = tamrovex_binary();
    std::vector<char *> argv{binary.data()};
    std::vector<std::string> copies = args;
    for (std::string &a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid;
    int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string *into[2] = {&r.out, &r.err};
    int open_pipes = 2;
    while (spawned == 0 && open_pipes > 0 && poll(fds, 2, 20000) > 0) {
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || !fds[k].revents) continue;
            char buf[4096];
            ssize_t n = read(fds[k].fd, buf, sizeof buf);
            if (n > 0) {
                into[k]->append(buf, static_cast<std::size_t>(n));
            } else {
                close(fds[k].fd);
                fds[k].fd = -1;
                --open_pipes;
            }
        }
    }
    for (pollfd &f : fds)
        if (f.fd >= 0) close(f.fd);
    int wstatus = 0;
    struct rusage usage {};
    if (spawned == 0 && wait4(pid, &wstatus, 0, &usage) == pid && WIFEXITED(wstatus))
        r.status = WEXITSTATUS(wstatus);
    r.peak_kib = usage.ru_maxrss;
    return r;
}

void snapshot(const std::string &dir, const std::string &prefix, Tree &tree) {
    DIR *d = opendir(dir.c_str());
    if (!d) return;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = dir + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            tree[prefix + name + "/"] = "";
            snapshot(path, prefix + name + "/", tree);
        } else {
            FILE *f = std::fopen(path.c_str(), "rb");
            std::string bytes;
            char buf[4096];
            std::size_t n;
            while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
                bytes.append(buf, n);
            if (f) std::fclose(f);
            tree[prefix + name] = bytes;
        }
    }
    closedir(d);
}

// Sets the file's modification time seconds back from now.
void set_back(const std::string &path, int seconds) {
    timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

void make_tree(const TempDir &dir, const Tree &tree) {
    for (const auto &[path, bytes] : tree) {
        if (path.back() == '/')
            dir.mkdir(path.substr(0, path.size() - 1));
        else
            dir.write(path, bytes);
    }
}

// The bytes of a notes database: header, then one record per (DOS name, note).
std::string db(int note_size, int sort_order,
               const std::vector<std::pair<const char *, std::string>> &records) {
    std::string data{static_cast<char>(note_size), static_cast<char>(sort_order)};
    for (const auto &[name, note] : records) {
        std::uint8_t field[NameFieldSize];
        make_name_field(name, field);
        data.append(reinterpret_cast<const char *>(field), NameFieldSize);
        data += '\0';
        std::string n = note;
        n.resize(static_cast<std::size_t>(note_size), ' ');
        data += n;
    }
    return text_encode(data);
}

const std::string Usage =
    "Usage: tamrovex [DIR]\n"
    "       tamrovex --list [--all] [--dos-names] [--sort=dos] [-z] [DIR]\n"
    "       tamrovex --note FILE [TEXT] | --note --files-from=FILE [-0] [-z] [TEXT]\n"
    "       tamrovex --export-descript [DIR] | --import-descript [DIR] | --export-xattr [DIR]\n"
    "       tamrovex --lost [-z] [DIR] | --lost --forget PATH\n"
    "       tamrovex --find TEXT [-z] [DIR...] | --find TEXT --files-from=FILE [-0] [-z]\n"
    "Try 'tamrovex --help' for more information.\n";

std::string usage_error(const std::string &message) {
    return "tamrovex: " + message + "\n" + Usage;
}

std::string counted(std::size_t n, const char *word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// The summaries of the descript.ion modes.
std::string exported(std::size_t written, std::size_t same = 0, std::size_t kept = 0,
                     std::size_t removed = 0) {
    return counted(written, "note") + " written to descript.ion, " + std::to_string(same) +
           " there already, " + counted(kept, "description") + " kept, " +
           counted(removed, "line") + " of cleared notes removed\n";
}

std::string xattr_exported(std::size_t written, std::size_t same = 0, std::size_t kept = 0,
                           std::size_t removed = 0) {
    return counted(written, "note") + " written to user.xdg.comment, " + std::to_string(same) +
           " there already, " + counted(kept, "comment") + " kept, " + counted(removed, "comment") +
           " of cleared notes removed\n";
}

std::string imported(std::size_t taken, std::size_t cut, int size, std::size_t kept = 0,
                     std::size_t cleared = 0) {
    return counted(taken, "description") + " taken from descript.ion, " + std::to_string(cut) +
           " cut to " + std::to_string(size) + " characters, " + counted(kept, "note") + " kept, " +
           std::to_string(cleared) + " cleared\n";
}

// UTF-8 text as UTF-16 with its byte order mark.
std::string utf16(const std::string &text, bool big = false) {
    std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
    auto put = [&](char32_t u) {
        char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += big ? high : low;
        out += big ? low : high;
    };
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        i += static_cast<std::size_t>(utf8_decode(p + i, text.size() - i, cp));
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

const std::string DB = "TAMRO###.DB";
const std::string DI = "descript.ion";

struct Case {
    const char *name;
    std::vector<std::string> args;
    Tree before;
    std::string out, err;
    int status;
    std::optional<Tree> after = std::nullopt; // none: the directory as it was
    std::vector<std::string> read_only = {};
    std::vector<std::string> older = {}; // written an hour before the rest
};

// Two files and their notes, in a database of note size 8 sorted by extension.
const Tree Noted = {{"b.a", "1"},
                    {"a.b", "2"},
                    {"c.c", "3"},
                    {DB, db(8, 3, {{"A.B", "second"}, {"B.A", "first"}})}};

// Torn in its second record (of a file not in the directory): the first whole.
const std::string Torn =
    db(8, 3, {{"B.A", "first"}, {"A.B", "second"}}).substr(0, 2 + 2 * (NameFieldSize + 1 + 8) - 3);

const std::vector<Case> Cases = {
    // The command line itself.
    {"Version",
     {"--version"},
     {},
     "tamrovex (TAMROVEX Plus) 3.01\nnotes' code page: 437 (the default)\n",
     "",
     0},
    {"UnknownOption", {"--bogus"}, Noted, "", usage_error("unrecognized option '--bogus'"), 2},
    {"ShortOption", {"-l"}, Noted, "", usage_error("invalid option -- 'l'"), 2},
    {"AmbiguousAbbreviation",
     {"--ex"},
     Noted,
     "",
     usage_error("option '--ex' is ambiguous; possibilities: '--export-descript' '--export-xattr'"),
     2},
    {"OptionWithValue",
     {"--list=x"},
     Noted,
     "",
     usage_error("option '--list' doesn't allow an argument"),
     2},
    {"TwoModes",
     {"--list", "--note", "a.b"},
     Noted,
     "",
     usage_error("--list and --note cannot be used together"),
     2},
    {"AllWithoutList", {"--all"}, Noted, "", usage_error("--all goes with --list"), 2},
    {"DosNamesWithoutList",
     {"--note", "b.a", "--dos-names"},
     Noted,
     "",
     usage_error("--dos-names goes with --list"),
     2},
    {"ExtraOperand", {"--list", ".", "x"}, Noted, "", usage_error("extra operand 'x'"), 2},
    {"NoteWithoutFile", {"--note"}, Noted, "", usage_error("missing FILE after --note"), 2},
    {"EscapedArgument",
     {"--\x1b[2J"},
     Noted,
     "",
     usage_error("unrecognized option '--\\x1b[2J'"),
     2},
    {"NotATerminal", {}, Noted, "", "tamrovex: must be run in a terminal\n", 1},
    {"MissingDirectory",
     {"nowhere"},
     Noted,
     "",
     "tamrovex: cannot enter 'nowhere': No such file or directory\n",
     1},

    // --list: the program's order (here by extension), the note without its trailing blanks.
    // In the byte order of the names, as ls; --sort=dos in the program's.
    {"List", {"--list"}, Noted, "a.b\tsecond\nb.a\tfirst\n", "", 0},
    {"ListInTheProgramsOrder", {"--list", "--sort=dos"}, Noted, "b.a\tfirst\na.b\tsecond\n", "", 0},
    {"ListAbbreviated",
     {"--li", "--a"},
     Noted,
     "TAMRO###.DB\t\na.b\tsecond\nb.a\tfirst\nc.c\t\n",
     "",
     0},
    // -z: every field ends in NUL, written as it is.
    {"ListNull",
     {"--list", "-z", "--dos-names"},
     {{"tab\there", ""}, {"a.b", ""}, {DB, db(8, 1, {{"TW2L6S~H", "x\\y"}, {"A.B", "two"}})}},
     std::string("A.B\0a.b\0two\0TW2L6S~H\0tab\there\0x\\y\0", 34),
     "",
     0},
    {"ListOfADirectory",
     {"--list", "--", "sub"},
     {{"sub/", ""}, {"sub/x", ""}, {"sub/" + DB, db(4, 1, {{"X", "four"}})}},
     "x\tfour\n",
     "",
     0},
    {"ListEscapesNamesAndNotes",
     {"--list"},
     {{"tab\there", ""},
      {"back\\slash", ""},
      {"caf\xc3\xa9 au lait", ""},
      {"bad\xff", ""},
      {"csi\xc2\x9b", ""},
      {DB, db(16, 1,
              {{dos_name_for("tab\there").c_str(), "a\tb\\c\n"},
               {dos_name_for("back\\slash").c_str(), "caf\x82 \x01\x7f"},
               {dos_name_for("caf\xc3\xa9 au lait").c_str(), "x"},
               {dos_name_for("bad\xff").c_str(), "y"},
               {dos_name_for("csi\xc2\x9b").c_str(), std::string("z\0\0w", 4)}})}},
     "back\\\\slash\tcafé \\x01⌂\nbad\\xff\ty\ncafé au lait\tx\ncsi\\xc2\\x9b\tz\\x00\\x00w\n"
     "tab\\there\ta\\tb\\\\c\\n\n",
     "",
     0},
    // --dos-names: each line starts with the name a DOS or Windows client of a Samba share sees.
    {"ListDosNames",
     {"--list", "--dos-names"},
     Noted,
     "A.B\ta.b\tsecond\nB.A\tb.a\tfirst\n",
     "",
     0},
    {"ListAllDosNames",
     {"--dos", "--list", "--all", "--sort", "dos"},
     {{"Long File Name.txt", ""},
      {"tab\there", ""},
      {"README.TXT", ""},
      {"readme.txt", ""},
      {DB, db(16, 1, {{"LO7JQ0~4.TXT", "long"}, {"RN7GKF~Z.TXT", "lower"}})}},
     "LO7JQ0~4.TXT\tLong File Name.txt\tlong\n"
     "README.TXT\tREADME.TXT\t\n"
     "RN7GKF~Z.TXT\treadme.txt\tlower\n"
     "TAMRO###.DB\tTAMRO###.DB\t\n"
     "TW2L6S~H\ttab\\there\t\n",
     "",
     0},
    {"ListOfAnEmptyDirectory", {"--list"}, {{"sub/", ""}}, "", "", 0},
    {"ListOfAMissingDirectory",
     {"--list", "gone"},
     Noted,
     "",
     "tamrovex: cannot enter 'gone': No such file or directory\n",
     1},
    {"SortWithoutList",
     {"--note", "a.b", "--sort=dos"},
     Noted,
     "",
     usage_error("--sort goes with --list"),
     2},
    {"SortBadValue",
     {"--list", "--sort=size"},
     Noted,
     "",
     usage_error("invalid argument 'size' for '--sort'; valid arguments are 'name' and 'dos'"),
     2},
    {"NullNamesWithoutFilesFrom",
     {"--list", "-0"},
     Noted,
     "",
     usage_error("-0 goes with --files-from"),
     2},
    // --files-from: the names one a line, or NUL-ended with -0; each note after its name.
    {"NotesOfFilesFrom",
     {"--note", "--files-from=names"},
     {{"b.a", "1"},
      {"a.b", "2"},
      {"c.c", "3"},
      {"names", "a.b\nb.a\nnone\n"},
      {DB, db(8, 3, {{"A.B", "second"}, {"B.A", "first"}})}},
     "a.b\tsecond\nb.a\tfirst\n",
     "tamrovex: none: not a listed file of its directory\n",
     1},
    {"NotesOfFilesFromNull",
     {"--note", "--files-from=names", "-0", "-z"},
     {{"b.a", "1"},
      {"a.b", "2"},
      {"names", std::string("b.a\0a.b\0", 8)},
      {DB, db(8, 3, {{"A.B", "second"}, {"B.A", "first"}})}},
     std::string("b.a\0first\0a.b\0second\0", 21),
     "",
     0},
    {"FilesFromMissing",
     {"--note", "--files-from=gone"},
     Noted,
     "",
     "tamrovex: cannot read 'gone': No such file or directory\n",
     1},

    // --note FILE: a path; its directory's database.
    {"NotePrinted", {"--note", "b.a"}, Noted, "first\n", "", 0},
    {"NoteOfAFileWithout", {"--note", "c.c"}, Noted, "\n", "", 0},
    {"NoteInADirectory",
     {"--note", "sub/x"},
     {{"sub/", ""}, {"sub/x", ""}, {"sub/" + DB, db(4, 1, {{"X", "four"}})}},
     "four\n",
     "",
     0},
    {"NoteOfAFileNotListed",
     {"--note", "sub", "x"},
     Noted,
     "",
     "tamrovex: sub: not a listed file of its directory\n",
     1},
    {"NoteOfAMissingFile",
     {"--note", "evil\x1b]0;x\a", "x"},
     Noted,
     "",
     "tamrovex: evil\\x1b]0;x\\x07: not a listed file of its directory\n",
     1},
    // Where no host name is FILE: a DOS name in any case, else the name in another case.
    {"NoteByItsDosName", {"--note", "B.A"}, Noted, "first\n", "", 0},
    {"NoteByAMangledName",
     {"--note", "lo7jq0~4.txt", "x"},
     {{"Long File Name.txt", ""}},
     "",
     "",
     0,
     Tree{{"Long File Name.txt", ""}, {DB, db(16, 1, {{"LO7JQ0~4.TXT", "x"}})}}},
    {"NoteInAnotherCase",
     {"--note", "\xc3\x89T\xc3\x89 FILE.TXT", "x"},
     {{"\xc3\xa9t\xc3\xa9 file.txt", ""}},
     "",
     "",
     0,
     Tree{{"\xc3\xa9t\xc3\xa9 file.txt", ""},
          {DB, db(16, 1, {{dos_name_for("\xc3\xa9t\xc3\xa9 file.txt").c_str(), "x"}})}}},
    // The host name as it is wins over another file's DOS name.
    {"NoteByTheExactNameFirst",
     {"--note", "readme.txt"},
     {{"README.TXT", ""},
      {"readme.txt", ""},
      {DB, db(16, 1, {{"README.TXT", "upper"}, {"RN7GKF~Z.TXT", "lower"}})}},
     "lower\n",
     "",
     0},
    {"NoteByDosNameBeforeCase",
     {"--note", "Readme.Txt"},
     {{"README.TXT", ""},
      {"readme.txt", ""},
      {DB, db(16, 1, {{"README.TXT", "upper"}, {"RN7GKF~Z.TXT", "lower"}})}},
     "upper\n",
     "",
     0},

    // A table sorted by extension or by base name: the file is found within the run of its key.
    {"NoteInATableByExtension",
     {"--note", "c.x"},
     {{"a.x", ""},
      {"b.y", ""},
      {"c.x", ""},
      {"d.x", ""},
      {"e.w", ""},
      {DB, db(8, 3, {{"A.X", "ax"}, {"B.Y", "by"}, {"C.X", "cx"}, {"D.X", "dx"}, {"E.W", "ew"}})}},
     "cx\n",
     "",
     0},
    {"NoteInATableByBaseName",
     {"--note", "b.c"},
     {{"b.d", ""},
      {"a.z", ""},
      {"b.c", ""},
      {"b", ""},
      {"c.a", ""},
      {DB, db(8, 2, {{"A.Z", "az"}, {"B", "b"}, {"B.C", "bc"}, {"B.D", "bd"}, {"C.A", "ca"}})}},
     "bc\n",
     "",
     0},
    // The database in another letter case is the directory's database.
    {"ListOfADatabaseInLowerCase",
     {"--list"},
     {{"b.a", ""}, {"tamro###.db", db(8, 1, {{"B.A", "lower"}})}},
     "b.a\tlower\n",
     "",
     0},

    // --note FILE TEXT: UTF-8 in, code page 437 stored, compacting save.
    {"NoteSet",
     {"--note", "c.c", "Grüße ☺"},
     Noted,
     "",
     "",
     0,
     Tree{{"b.a", "1"},
          {"a.b", "2"},
          {"c.c", "3"},
          {DB, db(8, 3, {{"B.A", "first"}, {"A.B", "second"}, {"C.C", "Gr\x81\xe1\x65 \x01"}})}}},
    {"NoteSetCut",
     {"--note", "b.a", "0123456789"},
     Noted,
     "",
     "tamrovex: b.a: note cut to 8 characters\n",
     0,
     Tree{{"b.a", "1"},
          {"a.b", "2"},
          {"c.c", "3"},
          {DB, db(8, 3, {{"B.A", "01234567"}, {"A.B", "second"}})}}},
    {"NoteSetTrailingBlanksAreNoCut",
     {"--note", "b.a", "new       "},
     Noted,
     "",
     "",
     0,
     Tree{{"b.a", "1"},
          {"a.b", "2"},
          {"c.c", "3"},
          {DB, db(8, 3, {{"B.A", "new"}, {"A.B", "second"}})}}},
    {"NoteSetNewDatabase",
     {"--note", "x", "hello"},
     {{"x", ""}, {"y", ""}},
     "",
     "",
     0,
     Tree{{"x", ""}, {"y", ""}, {DB, db(16, 1, {{"X", "hello"}})}}},
    {"NoteClearedLast",
     {"--note", "x", ""},
     {{"x", ""}, {DB, db(16, 1, {{"X", "hello"}})}},
     "",
     "",
     0,
     Tree{{"x", ""}}},
    // A damaged database (torn in its last record) is kept aside by the save that succeeds: a
    // warning, status 0.
    {"NoteSetKeepsADamagedDatabase",
     {"--note", "c.c", "new"},
     {{"b.a", ""}, {"c.c", ""}, {DB, Torn}},
     "",
     "tamrovex: 1013 - Damaged Notes File Kept as TAMRO###.001 !\n",
     0,
     Tree{{"b.a", ""},
          {"c.c", ""},
          {DB, db(8, 3, {{"B.A", "first"}, {"C.C", "new"}})},
          {"TAMRO###.001", Torn}},
     {},
     {DB}},
    {"NoteLackingCharacter",
     {"--note", "b.a", "5 €"},
     Noted,
     "",
     "tamrovex: b.a: the note holds U+20AC, which code page 437 lacks; the note is not changed\n",
     1},
    {"NoteControlCharacter",
     {"--note", "b.a", "two\nlines"},
     Noted,
     "",
     "tamrovex: b.a: the note holds U+000A, which code page 437 lacks; the note is not changed\n",
     1},
    {"NoteNotUtf8",
     {"--note", "b.a", "caf\xe9"},
     Noted,
     "",
     "tamrovex: b.a: the note is not UTF-8; the note is not changed\n",
     1},
    {"NoteReadOnlyDatabase",
     {"--note", "c.c", "x"},
     Noted,
     "",
     "tamrovex: 1011 - Error While Saving Notes !: Permission denied\n",
     1,
     std::nullopt,
     {DB}},

    // descript.ion export: new lines in list order, names with a space quoted.
    {"ExportDescriptNew",
     {"--export-descript"},
     {{"my file.txt", ""},
      {"a.txt", ""},
      {"z", ""},
      {DB,
       db(16, 1, {{"A.TXT", "Gr\x81\xe1\x65"}, {dos_name_for("my file.txt").c_str(), "spaced"}})}},
     exported(2),
     "",
     0,
     Tree{{"my file.txt", ""},
          {"a.txt", ""},
          {"z", ""},
          {DB, db(16, 1,
                  {{"A.TXT", "Gr\x81\xe1\x65"}, {dos_name_for("my file.txt").c_str(), "spaced"}})},
          {DI, "a.txt Grüße\n\"my file.txt\" spaced\n"}}},
    // A code page 437 file with CR LF: a line by DOS name keeps its spelling and its Ctrl-D
    // tail, other lines and the end-of-file mark stay, the new line goes before the mark.
    {"ExportDescriptCp437CrLf",
     {"--export-descript"},
     {{"readme.txt", ""},
      {"a.txt", ""},
      {DB, db(16, 1, {{"README.TXT", "Gr\x81\xe1\x65"}, {"A.TXT", "new"}})},
      {DI, "README.TXT  old\x04\xc2\r\nghost.doc caf\x82\r\n\r\n\x1a"}},
     exported(2),
     "tamrovex: readme.txt: the description is replaced by the note: the notes were saved after "
     "descript.ion (--prefer-descript keeps it)\n",
     0,
     Tree{{"readme.txt", ""},
          {"a.txt", ""},
          {DB, db(16, 1, {{"README.TXT", "Gr\x81\xe1\x65"}, {"A.TXT", "new"}})},
          {DI, "README.TXT Gr\x81\xe1\x65\x04\xc2\r\nghost.doc caf\x82\r\n\r\na.txt new\r\n\x1a"}},
     {},
     {DI}},
    // UTF-8 with a byte order mark and no line end after the last line; a name code page 437
    // cannot spell is fine in UTF-8.
    {"ExportDescriptUtf8Bom",
     {"--export-descript"},
     {{"a.txt", ""},
      {"日本.txt", ""},
      {DB, db(16, 1, {{"A.TXT", "caf\x82"}, {dos_name_for("日本.txt").c_str(), "kanji"}})},
      {DI, "\xef\xbb\xbf"
           "a.txt old"}},
     exported(2),
     "tamrovex: a.txt: the description is replaced by the note: the notes were saved after "
     "descript.ion (--prefer-descript keeps it)\n",
     0,
     Tree{{"a.txt", ""},
          {"日本.txt", ""},
          {DB, db(16, 1, {{"A.TXT", "caf\x82"}, {dos_name_for("日本.txt").c_str(), "kanji"}})},
          {DI, "\xef\xbb\xbf"
               "a.txt café\n日本.txt kanji\n"}},
     {},
     {DI}},
    // A description that gives the note already (it was cut to it) is left, so the file is.
    {"ExportDescriptKeepsALongerDescription",
     {"--export-descript"},
     {{"a.txt", ""}, {DB, db(8, 1, {{"A.TXT", "a long d"}})}, {DI, "a.txt a long description\n"}},
     exported(0, 1),
     "",
     0},
    {"ExportDescriptNameWithoutCp437Spelling",
     {"--export-descript"},
     {{"a.txt", ""},
      {"日本.txt", ""},
      {DB, db(16, 1, {{"A.TXT", "x"}, {dos_name_for("日本.txt").c_str(), "kanji"}})},
      {DI, "ghost caf\x82\r\n"}},
     exported(1),
     "tamrovex: 日本.txt: the name has no spelling in code page 437\n",
     1,
     Tree{{"a.txt", ""},
          {"日本.txt", ""},
          {DB, db(16, 1, {{"A.TXT", "x"}, {dos_name_for("日本.txt").c_str(), "kanji"}})},
          {DI, "ghost caf\x82\r\na.txt x\r\n"}}},
    {"ExportDescriptReadOnly",
     {"--export-descript"},
     {{"a.txt", ""}, {DB, db(16, 1, {{"A.TXT", "x"}})}, {DI, "a.txt old\n"}},
     "",
     "tamrovex: descript.ion cannot be written: Permission denied\n",
     1,
     std::nullopt,
     {DI},
     {DI}},

    // descript.ion import: files without a note take their description, cut to the note size.
    {"ImportDescript",
     {"--import-descript"},
     {{"my file.txt", ""},
      {"a.txt", ""},
      {"noted", ""},
      {"long", ""},
      {DB, db(8, 1, {{"NOTED", "mine"}})},
      {DI, "\"my file.txt\" Grüße ☺\n"
           "a.txt   short\x04tail of another program\n"
           "noted not this\n"
           "ghost not listed\n"
           "LONG 0123456789\n"
           "a.txt second line\n"}},
     imported(3, 1, 8, 1),
     "tamrovex: noted: the note is kept: the notes were saved after descript.ion "
     "(--prefer-descript takes the description)\n",
     0,
     Tree{{"my file.txt", ""},
          {"a.txt", ""},
          {"noted", ""},
          {"long", ""},
          {DB, db(8, 1,
                  {{"A.TXT", "short"},
                   {"LONG", "01234567"},
                   {dos_name_for("my file.txt").c_str(), "Gr\x81\xe1\x65 \x01"},
                   {"NOTED", "mine"}})},
          {DI, "\"my file.txt\" Grüße ☺\n"
               "a.txt   short\x04tail of another program\n"
               "noted not this\n"
               "ghost not listed\n"
               "LONG 0123456789\n"
               "a.txt second line\n"}},
     {},
     {DI}},
    {"ImportDescriptCp437CrLf",
     {"--import-descript"},
     {{"readme.txt", ""}, {DI, "README.TXT Gr\x81\xe1\x65\r\n"}},
     imported(1, 0, 16),
     "",
     0,
     Tree{{"readme.txt", ""},
          {DB, db(16, 1, {{"README.TXT", "Gr\x81\xe1\x65"}})},
          {DI, "README.TXT Gr\x81\xe1\x65\r\n"}}},
    {"ImportDescriptLackingCharacter",
     {"--import-descript"},
     {{"a.txt", ""}, {"b.txt", ""}, {DI, "a.txt 5 €\nb.txt fine\n"}},
     imported(1, 0, 16),
     "tamrovex: a.txt: the description holds U+20AC, which code page 437 lacks\n",
     1,
     Tree{{"a.txt", ""},
          {"b.txt", ""},
          {DB, db(16, 1, {{"B.TXT", "fine"}})},
          {DI, "a.txt 5 €\nb.txt fine\n"}}},
    {"ImportDescriptMissing",
     {"--import-descript"},
     {{"a.txt", ""}},
     "",
     "tamrovex: there is no descript.ion\n",
     1},
    // The save fails: its cause is said, and nothing of what the import would have done.
    {"ImportDescriptReadOnlyDatabase",
     {"--import-descript"},
     {{"a.txt", ""},
      {"b.txt", ""},
      {DB, db(8, 1, {{"B.TXT", "b"}})},
      {DI, "a.txt new\nb.txt newer\n"}},
     "",
     "tamrovex: 1011 - Error While Saving Notes !: Permission denied\n",
     1,
     std::nullopt,
     {DB},
     {DB}},

    // Lines that end in a bare CR are lines: each keeps its description.
    {"ExportDescriptCrLines",
     {"--export-descript"},
     {{"a.txt", ""},
      {"b.txt", ""},
      {"c.txt", ""},
      {DB, db(8, 1, {{"B.TXT", "new b"}, {"C.TXT", "new c"}})},
      {DI, "a.txt one\rb.txt two\r"}},
     exported(2),
     "tamrovex: b.txt: the description is replaced by the note: the notes were saved after "
     "descript.ion (--prefer-descript keeps it)\n",
     0,
     Tree{{"a.txt", ""},
          {"b.txt", ""},
          {"c.txt", ""},
          {DB, db(8, 1, {{"B.TXT", "new b"}, {"C.TXT", "new c"}})},
          {DI, "a.txt one\rb.txt new b\rc.txt new c\r"}},
     {},
     {DI}},
    {"ImportDescriptCrLines",
     {"--import-descript"},
     {{"a.txt", ""}, {"b.txt", ""}, {DI, "a.txt one\rb.txt two"}},
     imported(2, 0, 16),
     "",
     0,
     Tree{{"a.txt", ""},
          {"b.txt", ""},
          {DB, db(16, 1, {{"A.TXT", "one"}, {"B.TXT", "two"}})},
          {DI, "a.txt one\rb.txt two"}}},

    // A description cut in a blank at import gives its note: the rest of it stays.
    {"ExportDescriptKeepsADescriptionCutInABlank",
     {"--export-descript"},
     {{"a.txt", ""}, {DB, db(5, 1, {{"A.TXT", "tool "}})}, {DI, "a.txt tool for lower file\n"}},
     exported(0, 1),
     "",
     0,
     std::nullopt,
     {},
     {DI}},

    // Into code page 437 text the control codes of a note cannot go as they are.
    {"ExportDescriptCp437ChangesControlCodes",
     {"--export-descript"},
     {{"a.txt", ""},
      {"b.txt", ""},
      {DB, db(16, 1, {{"A.TXT", "\x04 suit \x04\x01"}, {"B.TXT", "caf\x82"}})},
      {DI, "ghost caf\x82\r\n"}},
     exported(2),
     "tamrovex: a.txt: code page 437 text cannot hold ♦ ☺ of the note: written as ?\n",
     1,
     Tree{{"a.txt", ""},
          {"b.txt", ""},
          {DB, db(16, 1, {{"A.TXT", "\x04 suit \x04\x01"}, {"B.TXT", "caf\x82"}})},
          {DI, "ghost caf\x82\r\na.txt ? suit ??\r\nb.txt caf\x82\r\n"}}},

    // A note and a description that differ, with nothing remembered: the later side wins, or
    // the one preferred.
    {"ExportDescriptKeepsANewerDescription",
     {"--export-descript"},
     {{"a.txt", ""}, {"b.txt", ""}, {DB, db(8, 1, {{"A.TXT", "note"}})}, {DI, "a.txt edited\n"}},
     exported(0, 0, 1),
     "tamrovex: a.txt: the description is kept: descript.ion was written after the notes "
     "(--prefer-notes writes the note)\n",
     0,
     std::nullopt,
     {},
     {DB}},
    {"ExportDescriptPreferNotes",
     {"--export-descript", "--prefer-n"},
     {{"a.txt", ""}, {DB, db(8, 1, {{"A.TXT", "note"}})}, {DI, "a.txt edited\n"}},
     exported(1),
     "",
     0,
     Tree{{"a.txt", ""}, {DB, db(8, 1, {{"A.TXT", "note"}})}, {DI, "a.txt note\n"}},
     {},
     {DB}},
    {"ExportDescriptWrittenAtOnce",
     {"--export-descript"},
     {{"a.txt", ""}, {DB, db(8, 1, {{"A.TXT", "note"}})}, {DI, "a.txt edited\n"}},
     exported(0, 0, 1),
     "tamrovex: a.txt: the description is kept: descript.ion and the notes were written at once "
     "(--prefer-notes writes the note)\n",
     0,
     std::nullopt,
     {},
     {DB, DI}},
    {"ImportDescriptTakesANewerDescription",
     {"--import-descript"},
     {{"a.txt", ""}, {"b.txt", ""}, {DB, db(8, 1, {{"A.TXT", "note"}})}, {DI, "a.txt edited\n"}},
     imported(1, 0, 8),
     "tamrovex: a.txt: the note is replaced by the description: descript.ion was written after "
     "the notes (--prefer-notes keeps it)\n",
     0,
     Tree{{"a.txt", ""},
          {"b.txt", ""},
          {DB, db(8, 1, {{"A.TXT", "edited"}})},
          {DI, "a.txt edited\n"}},
     {},
     {DB}},
    {"ImportDescriptPreferNotes",
     {"--import-descript", "--prefer-notes"},
     {{"a.txt", ""},
      {"b.txt", ""},
      {DB, db(8, 1, {{"A.TXT", "note"}})},
      {DI, "a.txt edited\nb.txt b\n"}},
     imported(1, 0, 8, 1),
     "",
     0,
     Tree{{"a.txt", ""},
          {"b.txt", ""},
          {DB, db(8, 1, {{"A.TXT", "note"}, {"B.TXT", "b"}})},
          {DI, "a.txt edited\nb.txt b\n"}},
     {},
     {DB}},
    {"ImportDescriptPreferDescriptWhenNotesAreNewer",
     {"--import-descript", "--prefer-descript"},
     {{"a.txt", ""}, {DB, db(8, 1, {{"A.TXT", "note"}})}, {DI, "a.txt edited\n"}},
     imported(1, 0, 8),
     "",
     0,
     Tree{{"a.txt", ""}, {DB, db(8, 1, {{"A.TXT", "edited"}})}, {DI, "a.txt edited\n"}},
     {},
     {DI}},
    {"PreferWithoutDescript",
     {"--list", "--prefer-notes"},
     Noted,
     "",
     usage_error("--prefer-notes goes with --export-descript, --import-descript or --export-xattr"),
     2},
    {"PreferBothSides",
     {"--import-descript", "--prefer-notes", "--prefer-descript"},
     Noted,
     "",
     usage_error("--prefer-notes and --prefer-descript cannot be used together"),
     2},

    // Several lines name one file (by its DOS name, in another case, with a tab, twice by its
    // own name): none goes; the first (DOS readers) and the last exact one (file managers) get
    // the note, the others stay as they are.
    {"ExportDescriptSeveralLinesForOneFile",
     {"--export-descript"},
     {{"readme.txt", ""},
      {DB, db(8, 1, {{"README.TXT", "new"}})},
      {DI, "README.TXT dos line\r\nReadme.txt\tcase and tab\r\nreadme.txt first own\r\n"
           "other.txt x\r\nreadme.txt last own\x04\xc2\r\n"}},
     exported(1),
     "tamrovex: readme.txt: the description is replaced by the note: the notes were saved after "
     "descript.ion (--prefer-descript keeps it)\n"
     "tamrovex: readme.txt: two lines name this file: the note is written to the first and to "
     "the last that names it exactly\n",
     0,
     Tree{{"readme.txt", ""},
          {DB, db(8, 1, {{"README.TXT", "new"}})},
          {DI, "README.TXT new\r\nReadme.txt\tcase and tab\r\nreadme.txt first own\r\n"
               "other.txt x\r\nreadme.txt new\x04\xc2\r\n"}},
     {},
     {DI}},

    // A line names its file in another letter case or by its DOS name, a tab after the name.
    {"ImportDescriptNamesInOtherForms",
     {"--import-descript"},
     {{"longfilename.txt", ""},
      {"short.txt", ""},
      {DI, "LongFileName.txt\tlong one\r\nSHORT.TXT short one\r\n"}},
     imported(2, 0, 16),
     "",
     0,
     Tree{{"longfilename.txt", ""},
          {"short.txt", ""},
          {DB, db(16, 1,
                  {{dos_name_for("longfilename.txt").c_str(), "long one"},
                   {"SHORT.TXT", "short one"}})},
          {DI, "LongFileName.txt\tlong one\r\nSHORT.TXT short one\r\n"}}},

    // Of the two lines readers take, the import reads the one that no longer gives the note.
    {"ImportDescriptTheChangedOfTwoLines",
     {"--import-descript"},
     {{"readme.txt", ""},
      {DB, db(8, 1, {{"README.TXT", "old"}})},
      {DI, "README.TXT old\r\nreadme.txt edited\r\n"}},
     imported(1, 0, 8),
     "tamrovex: readme.txt: the note is replaced by the description: descript.ion was written "
     "after the notes (--prefer-notes keeps it)\n",
     0,
     Tree{{"readme.txt", ""},
          {DB, db(8, 1, {{"README.TXT", "edited"}})},
          {DI, "README.TXT old\r\nreadme.txt edited\r\n"}},
     {},
     {DB}},

    // UTF-16 with its byte order mark, LE and BE, is read and written as UTF-16; a character
    // beyond the first plane of another line stays.
    {"ImportDescriptUtf16Le",
     {"--import-descript"},
     {{"a.txt", ""}, {"my file", ""}, {DI, utf16("a.txt Grüße ☺\r\n\"my file\" spaced\r\n")}},
     imported(2, 0, 16),
     "",
     0,
     Tree{{"a.txt", ""},
          {"my file", ""},
          {DB, db(16, 1,
                  {{"A.TXT", "Gr\x81\xe1\x65 \x01"}, {dos_name_for("my file").c_str(), "spaced"}})},
          {DI, utf16("a.txt Grüße ☺\r\n\"my file\" spaced\r\n")}}},
    {"ExportDescriptUtf16Le",
     {"--export-descript"},
     {{"a.txt", ""},
      {"日本.txt", ""},
      {DB, db(16, 1, {{"A.TXT", "caf\x82"}, {dos_name_for("日本.txt").c_str(), "kanji"}})},
      {DI, utf16("ghost 𝄞 clef\r\na.txt old\r\n")}},
     exported(2),
     "tamrovex: a.txt: the description is replaced by the note: the notes were saved after "
     "descript.ion (--prefer-descript keeps it)\n",
     0,
     Tree{{"a.txt", ""},
          {"日本.txt", ""},
          {DB, db(16, 1, {{"A.TXT", "caf\x82"}, {dos_name_for("日本.txt").c_str(), "kanji"}})},
          {DI, utf16("ghost 𝄞 clef\r\na.txt café\r\n日本.txt kanji\r\n")}},
     {},
     {DI}},
    {"ExportDescriptUtf16Be",
     {"--export-descript"},
     {{"a.txt", ""}, {DB, db(16, 1, {{"A.TXT", "new"}})}, {DI, utf16("ghost x\n", true)}},
     exported(1),
     "",
     0,
     Tree{{"a.txt", ""},
          {DB, db(16, 1, {{"A.TXT", "new"}})},
          {DI, utf16("ghost x\na.txt new\n", true)}}},
    {"ExportDescriptBrokenUtf16",
     {"--export-descript"},
     {{"a.txt", ""}, {DB, db(16, 1, {{"A.TXT", "new"}})}, {DI, utf16("a.txt old\n") + "x"}},
     "",
     "tamrovex: descript.ion is not UTF-16 as its byte order mark says: nothing was written\n",
     1},

    // Beside DESCRIPT.ION, descript.ion is the one read and written.
    {"ExportDescriptLowerCaseOne",
     {"--export-descript"},
     {{"a.txt", ""},
      {DB, db(16, 1, {{"A.TXT", "new"}})},
      {"DESCRIPT.ION", "A.TXT dos\r\n"},
      {DI, "\xef\xbb\xbf"
           "b.txt other\n"}},
     exported(1),
     "",
     0,
     Tree{{"a.txt", ""},
          {DB, db(16, 1, {{"A.TXT", "new"}})},
          {"DESCRIPT.ION", "A.TXT dos\r\n"},
          {DI, "\xef\xbb\xbf"
               "b.txt other\na.txt new\n"}}},
    {"ImportDescriptLowerCaseOne",
     {"--import-descript"},
     {{"a.txt", ""}, {"DESCRIPT.ION", "A.TXT dos\r\n"}, {DI, "a.txt own\n"}},
     imported(1, 0, 16),
     "",
     0,
     Tree{{"a.txt", ""},
          {DB, db(16, 1, {{"A.TXT", "own"}})},
          {"DESCRIPT.ION", "A.TXT dos\r\n"},
          {DI, "a.txt own\n"}}},

    // An end-of-file mark kept as a line of its own with lines after it: new lines go before
    // it, where DOS readers still see them; the lines after it are read and updated.
    {"ExportDescriptEndMarkAfterText",
     {"--export-descript"},
     {{"a.txt", ""}, {DB, db(16, 1, {{"A.TXT", "new"}})}, {DI, "ghost one\x1a"}},
     exported(1),
     "",
     0,
     Tree{{"a.txt", ""}, {DB, db(16, 1, {{"A.TXT", "new"}})}, {DI, "ghost one\na.txt new\n\x1a"}}},
    {"ExportDescriptEndMarkInTheMiddle",
     {"--export-descript"},
     {{"a.txt", ""},
      {"b.txt", ""},
      {"c.txt", ""},
      {DB, db(16, 1, {{"B.TXT", "new b"}, {"C.TXT", "new c"}})},
      {DI, "a.txt one\r\n\x1a\r\nb.txt after the mark\r\n"}},
     exported(2),
     "tamrovex: b.txt: the description is replaced by the note: the notes were saved after "
     "descript.ion (--prefer-descript keeps it)\n",
     0,
     Tree{{"a.txt", ""},
          {"b.txt", ""},
          {"c.txt", ""},
          {DB, db(16, 1, {{"B.TXT", "new b"}, {"C.TXT", "new c"}})},
          {DI, "a.txt one\r\nc.txt new c\r\n\x1a\r\nb.txt new b\r\n"}},
     {},
     {DI}},
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

class CommandLineCase : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineCase, Runs) {
    const Case &c = GetParam();
    ASSERT_FALSE(tamrovex_binary().empty());
    TempDir dir;
    make_tree(dir, c.before);
    for (const std::string &name : c.read_only)
        chmod(dir.sub(name).c_str(), 0444);
    for (const std::string &name : c.older)
        set_back(dir.sub(name), 3600);
    Outcome r = run_binary(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    Tree after;
    snapshot(dir.path, "", after);
    EXPECT_EQ(after, c.after ? *c.after : c.before);
}

INSTANTIATE_TEST_SUITE_P(Binary, CommandLineCase, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CommandLine, HelpNamesEveryOption) {
    Outcome r = run_binary({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const char *option :
         {"--list", "--all", "--dos-names", "--note FILE [TEXT]", "--export-descript",
          "--import-descript", "--prefer-notes", "--prefer-descript", "--export-xattr",
          "--codepage N", "--help", "--version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

// A file manager edits the file between the program's runs (its own way: a byte order mark, LF
// ends, a line gone when its comment is cleared). What either side changed since the last export
// or import wins, whatever the times say, and a cleared note does not come back.
TEST(CommandLine, DescriptIonSharedWithAFileManager) {
    TempDir dir;
    make_tree(dir, {{"a.txt", ""},
                    {"b.txt", ""},
                    {"c.txt", ""},
                    {"d.txt", ""},
                    {DB, db(16, 1, {{"A.TXT", "A1"}, {"B.TXT", "B1"}, {"C.TXT", "C1"}})}});
    Outcome r = run_binary({"--export-descript"});
    EXPECT_EQ(r.out, exported(3));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read(DI), "a.txt A1\nb.txt B1\nc.txt C1\n");

    // There b is edited, c cleared, d described; here a changes. The notes are saved last.
    dir.write(DI, "\xef\xbb\xbf"
                  "a.txt A1\nb.txt B2 from the file manager\nd.txt D\n");
    set_back(dir.sub(DI), 60);
    ASSERT_EQ(run_binary({"--note", "a.txt", "A2"}).status, 0);
    r = run_binary({"--export-descript"});
    EXPECT_EQ(r.out, exported(1, 0, 2));
    EXPECT_EQ(r.err, "tamrovex: b.txt: the description is kept: descript.ion changed since the "
                     "last export or import (--prefer-notes writes the note)\n"
                     "tamrovex: c.txt: the description is kept: its line left descript.ion since "
                     "the last export or import (--prefer-notes writes the note)\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read(DI), "\xef\xbb\xbf"
                            "a.txt A2\nb.txt B2 from the file manager\nd.txt D\n");

    set_back(dir.sub(DI), 60); // the notes newer again: still the file manager's edits win
    r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(2, 1, 16, 0, 1));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read(DB),
              db(16, 1, {{"A.TXT", "A2"}, {"B.TXT", "B2 from the file"}, {"D.TXT", "D"}}));

    // Cleared here: its line goes, and the next import does not bring it back.
    ASSERT_EQ(run_binary({"--note", "a.txt", ""}).status, 0);
    r = run_binary({"--export-descript"});
    EXPECT_EQ(r.out, exported(0, 2, 0, 1));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read(DI), "\xef\xbb\xbf"
                            "b.txt B2 from the file manager\nd.txt D\n");
    r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(0, 0, 16));
    EXPECT_EQ(dir.read(DB), db(16, 1, {{"B.TXT", "B2 from the file"}, {"D.TXT", "D"}}));

    // Both sides change one note: the side written last wins, and that is said.
    dir.write(DI, "\xef\xbb\xbf"
                  "b.txt B3 there\nd.txt D\n");
    set_back(dir.sub(DI), 60);
    ASSERT_EQ(run_binary({"--note", "b.txt", "B3 here"}).status, 0);
    r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(0, 0, 16, 1));
    EXPECT_EQ(r.err, "tamrovex: b.txt: the note is kept: the notes were saved after descript.ion "
                     "(--prefer-descript takes the description)\n");
    r = run_binary({"--export-descript"});
    EXPECT_EQ(r.out, exported(1, 1));
    EXPECT_EQ(r.err, "tamrovex: b.txt: the description is replaced by the note: the notes were "
                     "saved after descript.ion (--prefer-descript keeps it)\n");
    EXPECT_EQ(dir.read(DI), "\xef\xbb\xbf"
                            "b.txt B3 here\nd.txt D\n");
}

std::string comment_of(const std::string &path) {
    char buf[1024];
    ssize_t n = getxattr(path.c_str(), "user.xdg.comment", buf, sizeof buf);
    return n < 0 ? "(none)" : std::string(buf, static_cast<std::size_t>(n));
}

void set_comment(const std::string &path, const std::string &text) {
    ASSERT_EQ(setxattr(path.c_str(), "user.xdg.comment", text.data(), text.size(), 0), 0);
}

// On this file system (the temporary directory's) files have user attributes.
TEST(CommandLine, CommentsAreExportedAndPickedUp) {
    TempDir dir;
    make_tree(dir, {{"a.txt", ""},
                    {"b.txt", ""},
                    {"c.txt", ""},
                    {DB, db(8, 1, {{"A.TXT", "caf\x82 \x01"}, {"C.TXT", "a long c"}})}});
    set_comment(dir.sub("b.txt"), "from a file manager, € and all");
    set_comment(dir.sub("c.txt"), "a long comment");
    Outcome r = run_binary({"--export-xattr"});
    EXPECT_EQ(r.out, xattr_exported(1, 2));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(comment_of(dir.sub("a.txt")), "café ☺");
    EXPECT_EQ(comment_of(dir.sub("b.txt")), "from a file manager, € and all");
    EXPECT_EQ(comment_of(dir.sub("c.txt")), "a long comment"); // it gives the note already

    // Renamed by another program, b.txt keeps its comment and shows it as its note.
    ASSERT_EQ(rename(dir.sub("b.txt").c_str(), dir.sub("d.txt").c_str()), 0);
    r = run_binary({"--list"});
    EXPECT_EQ(r.out, "a.txt\tcafé \\x01\nc.txt\ta long c\nd.txt\tfrom a f\n");
    EXPECT_EQ(r.status, 0);
    // The next save stores it, with what code page 437 lacks as '?'.
    set_comment(dir.sub("d.txt"), "€ sign");
    ASSERT_EQ(run_binary({"--note", "a.txt", "new"}).status, 0);
    EXPECT_EQ(dir.read(DB),
              db(8, 1, {{"A.TXT", "new"}, {"C.TXT", "a long c"}, {"D.TXT", "? sign"}}));
}

// A directory large enough for its files to be examined by several threads, with entries that
// are no files (directories, broken links) among them: each comment goes to its own file. So
// too where a database gives most files their note, and only the files left without one have
// their comments read, after the notes.
TEST(CommandLine, CommentsOfALargeDirectoryArePickedUp) {
    for (bool noted : {false, true}) {
        TempDir dir;
        std::string expected;
        std::vector<std::string> dos_names;
        std::vector<std::pair<const char *, std::string>> records;
        dos_names.reserve(40000);
        for (int i = 0; i < 40000; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%05d.txt", i);
            if (i % 1000 == 500) {
                dir.mkdir(name);
            } else if (i % 997 == 3) {
                ASSERT_EQ(symlink("nowhere", dir.sub(name).c_str()), 0);
            } else {
                dir.write(name, "");
                if (i % 7 == 0) {
                    set_comment(dir.sub(name), "c" + std::to_string(i));
                    expected += std::string(name) + "\tc" + std::to_string(i) + "\n";
                } else if (noted) {
                    records.emplace_back(dos_names.emplace_back(ascii_upper(name)).c_str(),
                                         "n" + std::to_string(i));
                    expected += std::string(name) + "\tn" + std::to_string(i) + "\n";
                }
            }
        }
        if (noted) dir.write(DB, db(8, 1, records));
        Outcome r = run_binary({"--list"});
        EXPECT_EQ(r.err, "") << noted;
        EXPECT_EQ(r.status, 0) << noted;
        EXPECT_TRUE(r.out == expected) << "the listed notes differ, noted " << noted;
    }
}

// Where the file system has no extended attributes, export says so and nothing is picked up.
TEST(CommandLine, NoExtendedAttributes) {
    TempDir dir;
    make_tree(dir, {{"a.txt", ""}, {"b.txt", ""}, {DB, db(8, 1, {{"A.TXT", "note"}})}});
    set_comment(dir.sub("b.txt"), "comment");
    fresh_program();
    dos_inject_comment_error(EOPNOTSUPP);
    FILE *out = std::tmpfile(), *err = std::tmpfile();
    auto text = [](FILE *f) {
        std::string s(4096, '\0');
        std::rewind(f);
        s.resize(std::fread(s.data(), 1, s.size(), f));
        return s;
    };
    CommandLine line;
    line.mode = RunMode::ExportXattr;
    EXPECT_EQ(run_script_mode(line, out, err), 1);
    EXPECT_EQ(text(out), "");
    EXPECT_EQ(text(err), "tamrovex: this file system has no extended attributes: no note was "
                         "written\n");
    EXPECT_EQ(comment_of(dir.sub("a.txt")), "(none)");

    std::fclose(out);
    std::fclose(err);
    out = std::tmpfile();
    err = std::tmpfile();
    line.mode = RunMode::List;
    line.all = true;
    EXPECT_EQ(run_script_mode(line, out, err), 0);
    EXPECT_EQ(text(out), "TAMRO###.DB\t\na.txt\tnote\nb.txt\t\n"); // in byte order
    EXPECT_EQ(text(err), "");
    std::fclose(out);
    std::fclose(err);
    dos_inject_comment_error(0);
}

// ---- Beside a file manager that writes descript.ion its own way ----
// Its files as it writes them: UTF-8 (with a byte order mark or without), LF line ends, a name
// with a blank in double quotes, the lower-case descript.ion alone (read and written; created
// beside an upper-case DESCRIPT.ION that a DOS tool keeps), deleted with its last comment.

const std::string FmBom = "\xef\xbb\xbf";

// It creates descript.ion beside the DOS tool's DESCRIPT.ION, with its own line alone: the notes
// that came from DESCRIPT.ION are not taken for lines removed there.
TEST(DescriptExchange, TheLowerCaseFileCreatedBesideAnUpperCaseOne) {
    TempDir dir;
    make_tree(dir,
              {{"a.txt", ""}, {"b.txt", ""}, {"DESCRIPT.ION", "A.TXT dos a\r\nB.TXT dos b\r\n"}});
    Outcome r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(2, 0, 16));
    // Nothing is agreed with the new file yet: the side written last wins, and that is said.
    dir.write(DI, FmBom + "b.txt from the file manager\n");
    r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(1, 1, 16));
    EXPECT_EQ(r.err, "tamrovex: b.txt: the note is replaced by the description: descript.ion was "
                     "written after the notes (--prefer-notes keeps it)\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read(DB), db(16, 1, {{"A.TXT", "dos a"}, {"B.TXT", "from the file ma"}}));
    EXPECT_EQ(run_binary({"--lost", "."}).out, "");
    // The export writes the note the file manager's file lacks, into its file.
    r = run_binary({"--export-descript"});
    EXPECT_EQ(r.out, exported(1, 1));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read(DI), FmBom + "b.txt from the file manager\na.txt dos a\n");
    EXPECT_EQ(dir.read("DESCRIPT.ION"), "A.TXT dos a\r\nB.TXT dos b\r\n");
}

// It deletes descript.ion when its last comment is cleared: the stale DESCRIPT.ION beside it
// brings nothing back.
TEST(DescriptExchange, TheFileDeletedWithItsLastComment) {
    TempDir dir;
    make_tree(dir, {{"a.txt", ""},
                    {"b.txt", ""},
                    {"DESCRIPT.ION", "A.TXT old dos\r\nB.TXT bee\r\n"},
                    {DI, "a.txt from fm\n"}});
    Outcome r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(1, 0, 16));
    ASSERT_EQ(unlink(dir.sub(DI).c_str()), 0);
    r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(0, 0, 16, 0, 1));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(dir.exists(DB)); // no note left
    for (int round = 0; round < 2; ++round) {
        r = run_binary({"--import-descript"});
        EXPECT_EQ(r.out, imported(0, 0, 16));
        r = run_binary({"--export-descript"});
        EXPECT_EQ(r.out, exported(0));
        EXPECT_EQ(r.status, 0);
    }
    EXPECT_FALSE(dir.exists(DI));
    EXPECT_EQ(dir.read("DESCRIPT.ION"), "A.TXT old dos\r\nB.TXT bee\r\n");
}

// One run of edits on both sides, the note size raised and lowered between (the database as the
// program's Note Size saves it): a description longer than its note is never cut by an export,
// and a note is changed here only when its text changed.
TEST(DescriptExchange, EditsOnBothSidesWithTheNoteSizeChangedBetween) {
    TempDir dir;
    const std::string a_long = "a.txt A description longer than sixteen\n";
    make_tree(dir,
              {{"a.txt", ""}, {"b.txt", ""}, {DI, a_long + "b.txt Another long description\n"}});
    Outcome r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(2, 2, 16));
    dir.write(DB, db(60, 1, {{"A.TXT", "A description lo"}, {"B.TXT", "Another long des"}}));
    r = run_binary({"--export-descript"});
    EXPECT_EQ(r.out, exported(0, 2));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read(DI), a_long + "b.txt Another long description\n");

    // There b is edited, here a; the notes are saved last.
    dir.write(DI, a_long + "b.txt B edited there, at length now\n");
    set_back(dir.sub(DI), 60);
    ASSERT_EQ(run_binary({"--note", "a.txt", "A edited here at sixty"}).status, 0);
    r = run_binary({"--export-descript"});
    EXPECT_EQ(r.out, exported(1, 0, 1));
    EXPECT_EQ(r.err, "tamrovex: b.txt: the description is kept: descript.ion changed since the "
                     "last export or import (--prefer-notes writes the note)\n");
    const std::string both = "a.txt A edited here at sixty\nb.txt B edited there, at length now\n";
    EXPECT_EQ(dir.read(DI), both);
    r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(1, 0, 60));
    EXPECT_EQ(dir.read(DB), db(60, 1,
                               {{"A.TXT", "A edited here at sixty"},
                                {"B.TXT", "B edited there, at length now"}}));

    // Back to 16: the notes cut; neither side changed, nothing is written.
    dir.write(DB, db(16, 1, {{"A.TXT", "A edited here at"}, {"B.TXT", "B edited there, "}}));
    for (const char *mode : {"--export-descript", "--import-descript"}) {
        r = run_binary({mode});
        EXPECT_EQ(r.out, mode[2] == 'e' ? exported(0, 2) : imported(0, 0, 16)) << mode;
        EXPECT_EQ(r.err, "") << mode;
    }
    EXPECT_EQ(dir.read(DI), both);
}

// The notes database deleted or cut short: no note counts as cleared here, no line goes; the
// import brings the notes back. Only a note cleared here takes its line away.
TEST(DescriptExchange, ALostDatabaseClearsNothing) {
    TempDir dir;
    make_tree(dir, {{"a.txt", ""},
                    {"b.txt", ""},
                    {DB, db(16, 1, {{"A.TXT", "note a"}, {"B.TXT", "note b"}})}});
    ASSERT_EQ(run_binary({"--export-descript"}).out, exported(2));
    const std::string lines = "a.txt note a\nb.txt note b\n";
    ASSERT_EQ(dir.read(DI), lines);
    ASSERT_EQ(unlink(dir.sub(DB).c_str()), 0);
    Outcome r = run_binary({"--export-descript"});
    EXPECT_EQ(r.out, exported(0, 0, 2));
    EXPECT_EQ(r.err, "tamrovex: a.txt: the description is kept: the note was not cleared here "
                     "(--prefer-notes writes the note)\n"
                     "tamrovex: b.txt: the description is kept: the note was not cleared here "
                     "(--prefer-notes writes the note)\n");
    EXPECT_EQ(dir.read(DI), lines);
    r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(2, 0, 16));
    EXPECT_EQ(dir.read(DB), db(16, 1, {{"A.TXT", "note a"}, {"B.TXT", "note b"}}));

    // Cut short inside b's record, and written long ago: damaged, not a writer at work.
    std::string whole = dir.read(DB);
    dir.write(DB, whole.substr(0, whole.size() - 20));
    set_back(dir.sub(DB), 3600);
    r = run_binary({"--export-descript"});
    EXPECT_EQ(r.out, exported(0, 1, 1));
    EXPECT_EQ(dir.read(DI), lines);

    // Cleared here, then the database gone: the line of the note cleared goes all the same.
    dir.write(DB, whole);
    ASSERT_EQ(run_binary({"--note", "a.txt", ""}).status, 0);
    ASSERT_EQ(unlink(dir.sub(DB).c_str()), 0);
    r = run_binary({"--export-descript"});
    EXPECT_EQ(r.out, exported(0, 0, 1, 1));
    EXPECT_EQ(dir.read(DI), "b.txt note b\n");
}

// The file manager renames a file (moving its line) and a new file takes the old name: the
// renamed file's line stays, and the import leaves the note with the file its line names.
TEST(DescriptExchange, ARenamedFileAndANewFileOfTheOldName) {
    TempDir dir;
    make_tree(dir, {{"a.txt", "old"}, {DB, db(16, 1, {{"A.TXT", "the note"}})}});
    ASSERT_EQ(run_binary({"--export-descript"}).out, exported(1));
    ASSERT_EQ(rename(dir.sub("a.txt").c_str(), dir.sub("b.txt").c_str()), 0);
    dir.write(DI, "b.txt the note\n");
    dir.write("a.txt", "new");
    Outcome r = run_binary({"--export-descript"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read(DI), "b.txt the note\n");
    r = run_binary({"--import-descript"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read(DI), "b.txt the note\n");
    r = run_binary({"--list"});
    EXPECT_EQ(r.out, "b.txt\tthe note\n");
}

// A DOS tool's line by the DOS name and the file manager's by the long name, with different
// descriptions: with nothing changed, nothing changes; a change on either line is taken.
TEST(DescriptExchange, TwoLinesForOneFile) {
    TempDir dir;
    const std::string two =
        "LO7JQ0~4.TXT from a DOS tool\r\n\"Long File Name.txt\" from the file manager\r\n";
    make_tree(dir, {{"Long File Name.txt", ""}, {DI, two}});
    Outcome r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(1, 0, 16));
    for (int round = 0; round < 2; ++round) {
        r = run_binary({"--import-descript"});
        EXPECT_EQ(r.out, imported(0, 0, 16));
        EXPECT_EQ(r.err, "");
        r = run_binary({"--export-descript"});
        EXPECT_EQ(r.out, exported(0, 1));
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(dir.read(DI), two);
    EXPECT_EQ(run_binary({"--list"}).out, "Long File Name.txt\tfrom a DOS tool\n");
    dir.write(DI, "LO7JQ0~4.TXT from a DOS tool\r\n\"Long File Name.txt\" fm edit\r\n");
    r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(1, 0, 16));
    EXPECT_EQ(run_binary({"--list"}).out, "Long File Name.txt\tfm edit\n");
}

// UTF-8 without a byte order mark holding other programs' data after Ctrl-D, not UTF-8: the
// text decides, the data is carried as bytes, new lines are UTF-8.
TEST(DescriptExchange, BytesAfterCtrlDDecideNothing) {
    TempDir dir;
    const std::string old = "a.txt Grüße\x04\xff\xfe\x01 data\nghost x\x04\xc3\n";
    make_tree(dir,
              {{"a.txt", ""}, {"c.txt", ""}, {DB, db(16, 1, {{"C.TXT", "caf\x82"}})}, {DI, old}});
    Outcome r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(1, 0, 16));
    EXPECT_EQ(dir.read(DB), db(16, 1, {{"A.TXT", "Gr\x81\xe1\x65"}, {"C.TXT", "caf\x82"}}));
    r = run_binary({"--export-descript"});
    EXPECT_EQ(r.out, exported(1, 1));
    EXPECT_EQ(dir.read(DI), old + "c.txt café\n");
}

// A tab after a name stays a tab; a name with quotes in it is read and written as the file
// manager writes it; the file's other extended attributes stay.
TEST(DescriptExchange, SeparatorsQuotedNamesAndAttributes) {
    TempDir dir;
    const std::string quoted = dos_name_for("my \"x\" file.txt");
    make_tree(dir, {{"a.txt", ""},
                    {"say \"hi\".txt", ""},
                    {"my \"x\" file.txt", ""},
                    {DB, db(16, 1, {{"A.TXT", "new a"}, {quoted.c_str(), "quoted"}})},
                    {DI, "a.txt\told a\n\"say \"hi\".txt\" from the file manager\n"}});
    ASSERT_EQ(setxattr(dir.sub(DI).c_str(), "user.other", "kept", 4, 0), 0);
    Outcome r = run_binary({"--export-descript", "--prefer-notes"});
    EXPECT_EQ(r.out, exported(2));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read(DI), "a.txt\tnew a\n\"say \"hi\".txt\" from the file manager\n"
                            "\"my \"x\" file.txt\" quoted\n");
    char value[16] = {};
    EXPECT_EQ(getxattr(dir.sub(DI).c_str(), "user.other", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
    r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(1, 1, 16));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(run_binary({"--note", "say \"hi\".txt"}).out, "from the file ma\n");
}

// user.xdg.comment with the same memory and rules: a comment a file manager edited after the
// export is kept, a note changed here is written, a note cleared here takes its comment away
// (and it does not come back as the note), and the counts say what was written.
TEST(DescriptExchange, CommentsBothWays) {
    TempDir dir;
    make_tree(dir,
              {{"a.txt", ""},
               {"b.txt", ""},
               {"c.txt", ""},
               {DB, db(16, 1, {{"A.TXT", "note a"}, {"B.TXT", "note b"}, {"C.TXT", "note c"}})}});
    Outcome r = run_binary({"--export-xattr"});
    EXPECT_EQ(r.out, xattr_exported(3));
    r = run_binary({"--export-xattr"});
    EXPECT_EQ(r.out, xattr_exported(0, 3));
    set_comment(dir.sub("b.txt"), "b from the file manager");
    ASSERT_EQ(run_binary({"--note", "c.txt", "c changed"}).status, 0);
    const std::string kept = "tamrovex: b.txt: the comment is kept: the comment changed since the "
                             "last export (--prefer-notes writes the note)\n";
    r = run_binary({"--export-xattr"});
    EXPECT_EQ(r.out, xattr_exported(1, 1, 1));
    EXPECT_EQ(r.err, kept);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(comment_of(dir.sub("b.txt")), "b from the file manager");
    EXPECT_EQ(comment_of(dir.sub("c.txt")), "c changed");

    ASSERT_EQ(run_binary({"--note", "a.txt", ""}).status, 0);
    EXPECT_EQ(run_binary({"--note", "a.txt"}).out, "\n"); // the comment is not taken back
    r = run_binary({"--export-xattr"});
    EXPECT_EQ(r.out, xattr_exported(0, 1, 1, 1));
    EXPECT_EQ(comment_of(dir.sub("a.txt")), "(none)");
    r = run_binary({"--export-xattr", "--prefer-notes"});
    EXPECT_EQ(r.out, xattr_exported(1, 1));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(comment_of(dir.sub("b.txt")), "note b");
}

// Root's import in another user's directory does not read through the user's link to a file
// only root may read.
TEST(DescriptExchange, RootReadsNoLinkOfTheDirectoryOwner) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to own a file the directory's owner may not read";
    TempDir dir;
    dir.mkdir("root-only");
    ASSERT_EQ(chmod(dir.sub("root-only").c_str(), 0700), 0);
    dir.write("root-only/secret", "a.txt the secret\n");
    ASSERT_EQ(chmod(dir.sub("root-only/secret").c_str(), 0600), 0);
    dir.mkdir("user");
    ASSERT_EQ(chown(dir.sub("user").c_str(), 65534, 65534), 0);
    dir.write("user/a.txt", "");
    ASSERT_EQ(symlink(dir.sub("root-only/secret").c_str(), dir.sub("user/descript.ion").c_str()),
              0);
    ASSERT_EQ(lchown(dir.sub("user/descript.ion").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chdir(dir.sub("user").c_str()), 0);
    Outcome r = run_binary({"--import-descript"});
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tamrovex: descript.ion cannot be read: Permission denied\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(dir.exists("user/TAMRO###.DB"));
}

// A descript.ion of 1 GiB, lines of a MiB (a sparse file: holes between line ends), a described
// file at each end: read and written a line at a time, the memory held within a few lines.
TEST(DescriptExchange, AGigabyteFileIsReadAsAStream) {
    std::unique_ptr<TempDir> tmpfs;
    {
        ScopedEnv tmpdir("TMPDIR",
                         access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR"));
        tmpfs = std::make_unique<TempDir>();
    }
    TempDir &dir = *tmpfs;
    const Outcome small = run_binary({"--list"});
    make_tree(dir,
              {{"a.txt", ""}, {"b.txt", ""}, {"c.txt", ""}, {DB, db(16, 1, {{"C.TXT", "new"}})}});
    const std::string head = "a.txt first\n", tail = "b.txt last\n";
    constexpr off_t Size = 1LL << 30, Line = 1 << 20;
    {
        int fd = open(dir.sub(DI).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
        for (off_t at = Line - 1; at < Size; at += Line)
            ASSERT_EQ(pwrite(fd, "\n", 1, at), 1);
        ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), Size), static_cast<ssize_t>(tail.size()));
        close(fd);
    }
    set_back(dir.sub(DI), 60);
    Outcome r = run_binary({"--import-descript"});
    EXPECT_EQ(r.out, imported(2, 0, 16));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(r.peak_kib - small.peak_kib, 64L * 1024) << "KiB more at the peak";
    EXPECT_EQ(dir.read(DB), db(16, 1, {{"A.TXT", "first"}, {"B.TXT", "last"}, {"C.TXT", "new"}}));
    r = run_binary({"--export-descript"});
    EXPECT_EQ(r.out, exported(1, 2));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(r.peak_kib - small.peak_kib, 64L * 1024) << "KiB more at the peak";
    struct stat st {};
    ASSERT_EQ(stat(dir.sub(DI).c_str(), &st), 0);
    EXPECT_EQ(st.st_size,
              Size + static_cast<off_t>(tail.size() + std::string("c.txt new\n").size()));
    int fd = open(dir.sub(DI).c_str(), O_RDONLY);
    char end[32] = {};
    EXPECT_EQ(pread(fd, end, 21, Size), 21);
    close(fd);
    EXPECT_EQ(std::string(end), tail + "c.txt new\n");
}

// A memory the program wrote before it kept one for each spelling still says what was agreed.
TEST(DescriptExchange, AnEarlierMemoryStillCounts) {
    TempDir dir;
    make_tree(dir,
              {{"a.txt", ""}, {DB, db(16, 1, {{"A.TXT", "new note"}})}, {DI, "a.txt old text\n"}});
    set_back(dir.sub(DB), 60); // descript.ion the later: only the memory says the note changed
    std::string here;
    ASSERT_EQ(dos_get_current_directory(here), 0);
    ASSERT_EQ(
        memory_write(here, "ion", std::string("tamrovex descript.ion 1\na.txt\0old text\0", 39)),
        0);
    Outcome r = run_binary({"--export-descript"});
    EXPECT_EQ(r.out, exported(1));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.read(DI), "a.txt new note\n");
}

// In UTF-16 too the data after Ctrl-D is carried as it is, also what is no UTF-16 (a lone
// surrogate).
TEST(DescriptExchange, Utf16DataAfterCtrlDIsCarried) {
    TempDir dir;
    const std::string tail("\x04\x00\x00\xd8", 4), crlf = utf16("\r\n").substr(2);
    make_tree(dir, {{"a.txt", ""},
                    {DB, db(16, 1, {{"A.TXT", "new"}})},
                    {DI, utf16("a.txt old") + tail + crlf}});
    set_back(dir.sub(DI), 60);
    Outcome r = run_binary({"--export-descript"});
    EXPECT_EQ(r.out, exported(1));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read(DI), utf16("a.txt new") + tail + crlf);
}

} // namespace
} // namespace tvx::test

namespace tvx::test {
namespace {

// A shell pipeline in the current directory, with $T the program: its standard output and
// the status of its last command.
Outcome shell(const std::string &pipeline) {
    Outcome r;
    ScopedEnv program("T", tamrovex_binary().c_str());
    std::FILE *p = popen(("exec 2>&1; " + pipeline).c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Names with every awkward byte come back whole through xargs -0 and --files-from=- -0, and
// the script modes' statuses hold at the end of a pipeline.
TEST(ScriptPipelines, NamesRoundTripThroughXargsAndTheStatusesHold) {
    ASSERT_FALSE(tamrovex_binary().empty());
    TempDir dir;
    const std::vector<std::string> names = {"plain.txt", "tab\there", "new\nline",  "back\\slash",
                                            " lead",     "-dash",     "caf\xc3\xa9"};
    for (const std::string &name : names) {
        dir.write(name, "x");
        ASSERT_EQ(run_binary({"--note", "./" + name, "note of " + name.substr(0, 3)}).status, 0)
            << name;
    }
    const Outcome listed = shell("$T --list -z");
    ASSERT_EQ(listed.status, 0);
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\0'), 2 * 7);
    // NAME NOTE pairs -> names alone -> the notes of those names, in the same records.
    const Outcome back = shell("$T --list -z | xargs -0 -n2 sh -c 'printf \"%s\\0\" \"$0\"' | "
                               "$T --note --files-from=- -0 -z");
    EXPECT_EQ(back.status, 0) << back.out;
    EXPECT_EQ(back.out, listed.out);
    // Set through the names read back, then found.
    EXPECT_EQ(shell("$T --list -z | xargs -0 -n2 sh -c 'printf \"%s\\0\" \"$0\"' | "
                    "$T --note --files-from=- -0 'all the same'")
                  .status,
              0);
    const Outcome found = shell("$T --find 'ALL THE' -z | tr '\\0' '|'");
    EXPECT_EQ(std::count(found.out.begin(), found.out.end(), '|'), 2 * 7) << found.out;
    struct Case {
        const char *pipeline;
        int status;
        std::string out;
    } cases[] = {
        {"$T --find 'all the' >/dev/null", 0, ""},
        {"$T --find nothing-like-it", 1, ""},
        {"$T --find x missing-dir >/dev/null", 2,
         "tamrovex: cannot read 'missing-dir': No such file or directory\n"},
        {"$T --find all . missing-dir >/dev/null", 2,
         "tamrovex: cannot read 'missing-dir': No such file or directory\n"},
        {"$T --find all >/dev/full", 2, "tamrovex: write error: No space left on device\n"},
        {"$T --list >/dev/full", 1, "tamrovex: write error: No space left on device\n"},
        {"mkdir -p empty && $T --list empty", 0, ""},
        {"mkdir -p empty && for d in empty .; do $T --list $d >/dev/null || exit 9; done", 0, ""},
        {"printf 'plain.txt\\n' | $T --note --files-from=-", 0, "plain.txt\tall the same\n"},
        {"printf 'gone\\n' | $T --note --files-from=-", 1,
         "tamrovex: gone: not a listed file of its directory\n"},
    };
    for (const Case &c : cases) {
        Outcome r = shell(c.pipeline);
        EXPECT_EQ(r.status, c.status) << c.pipeline << "\n" << r.out;
        EXPECT_EQ(r.out, c.out) << c.pipeline;
    }
}

} // namespace
} // namespace tvx::test
