// The program's DOS names and attributes against a real smbd sharing the same directory: a DOS or
// Windows client of the share must see the names and attribute bits the program shows.
#include <gtest/gtest.h>

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ios>
#include <map>
#include <string>
#include <vector>

#include "platform/base/utf8.h"
#include "platform/fs/dos_names.h"
#include "platform/fs/dosfs.h"
#include "platform/fs/samba_case.h"
#include "support/host_faults.h"
#include "support/private_smbd.h"
#include "support/real_component.h"
#include "support/test_support.h"

namespace tvx {
namespace {

using test::dos_find_files;
using test::PrivateSmbd;
using test::RunResult;
using test::TempDir;

// clang-format off
// Names Samba is asked about by their host name.
const char *const NamedFiles[] = {
    // Long names, spaces, several dots.
    "verylongname", "Long File Name.txt", "abcdefghi", "123456789.txt", "abc.defg", "index.html",
    "readme.txt~", "a b.c", "with space", " lead", "trail ", "a .txt", "ab.c d", "archive.tar.gz",
    "a.b.c", "x..y", "file.", "COM1.TXT.GZ", "lpt4.a.b",
    // Leading dots.
    ".bashrc", ".a", ".ab", ".abc", ".txt", ".abcd", ".a.b", "..abc",
    // Reserved device names, and names that only look like them.
    "con", "con.txt", "CON.DOC", "prn", "aux.c", "nul.x", "com1", "COM4.DOC", "lpt1", "lpt3.txt",
    "lpt4", "LPT4.DOC", "lpt4.txt", "com5", "COM9.TXT", "lpt5", "lpt9.x", "com10", "con1", "lpt0",
    "clock$", "CONIN$", "nul1",
    // Characters outside the 8.3 set.
    "a+b", "comma,x", "a[1]", "x=y", "pct+.a",
    // Non-ASCII names.
    "Ünïcödé.doc", "été", "naïve.txt", "日本語.txt", "ß", "é.txt",
    // 8.3 names in lower or mixed case.
    "readme.txt", "readme", "a", "x-y_z.'()", "{}~!.@#$", "ReadMe.DOC", "12345678.123", "a~b.txt",
    "abcdef~1.txt", "ABCDE~12",
};
// Names smbclient cannot pass (its own syntax, characters Windows forbids, control bytes, bytes
// that are not UTF-8): Samba is asked for the program's DOS name and must find the same file.
const char *const UnnamableFiles[] = {
    "semi;c", "q\"uote", "ast*risk", "que?ry", "colon:x", "back\\slash", "less<more", "pipe|x",
    "tab\tin", "bad\xff\xfe.txt",
};
// clang-format on

std::string upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// R, H, S and A in a fixed order, as letters are compared without regard to Samba's order.
std::string letters_of(unsigned bits) {
    std::string s;
    if (bits & DosReadOnly) s += 'R';
    if (bits & DosHidden) s += 'H';
    if (bits & DosSystem) s += 'S';
    if (bits & DosArchive) s += 'A';
    return s;
}

// What smbclient's allinfo says of a file.
struct AllInfo {
    bool found = false;
    std::string altname;
    std::string letters; // of the attributes line, sorted as letters_of gives them
    unsigned attributes = 0;
    long long size = -1;
    std::string raw;
};

std::vector<std::string> lines_of(const std::string &out) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < out.size(); start = end + 1) {
        end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        lines.push_back(out.substr(start, end - start));
    }
    return lines;
}

// The answers of a session of allinfo commands (its standard output), one for each: an answer
// starts with its altname line, or is the line of the error that ended it ("NT_STATUS_... getting
// alt name for NAME"). Any other line, an error with another part of the answer among them,
// belongs to the answer it is in.
std::vector<AllInfo> parse_allinfo(const std::string &out) {
    std::vector<AllInfo> answers;
    for (const std::string &line : lines_of(out)) {
        bool failed = line.rfind("NT_STATUS_", 0) == 0 &&
                      line.find(" getting alt name for ") != std::string::npos;
        if (failed || line.rfind("altname: ", 0) == 0) {
            answers.emplace_back();
            answers.back().found = !failed;
            if (!failed) answers.back().altname = line.substr(9);
        }
        if (answers.empty()) continue; // smbclient's greeting
        AllInfo &info = answers.back();
        info.raw += line + "\n";
        if (line.rfind("attributes:", 0) == 0) {
            std::size_t open = line.rfind(" (");
            if (open == std::string::npos) continue;
            std::string letters = line.substr(11, open - 11);
            info.attributes =
                static_cast<unsigned>(std::strtoul(line.c_str() + open + 2, nullptr, 16));
            for (char c : std::string("RHSA"))
                if (letters.find(c) != std::string::npos) info.letters += c;
        } else if (line.rfind("stream: [::$DATA], ", 0) == 0) {
            info.size = std::atoll(line.c_str() + 19);
        }
    }
    return answers;
}

// A private smbd sharing dir/share, with short names made by hash2 and DOS attributes stored.
struct SambaShare : ::testing::Test {
    TempDir dir;
    PrivateSmbd smbd{dir.path};

    void SetUp() override {
        dos_reset();
        host_faults_reset();
        REQUIRE_REAL("samba", smbd.missing());
        ASSERT_TRUE(smbd.start({.global = "  unix charset = UTF-8\n",
                                .share = "  mangled names = yes\n  mangling method = hash2\n"
                                         "  store dos attributes = yes\n  ea support = yes\n",
                                .debug_level = 2,
                                .ready_when_logged = true}))
            << "smbd did not start:\n"
            << smbd.log();
    }

    void TearDown() override {
        EXPECT_TRUE(smbd.stop()) << "a process of smbd's is left";
        dos_reset();
        host_faults_reset();
    }

    // One smbclient session for all the commands, read from its standard input (where ';'
    // separates nothing): a process per command would make the test take a minute.
    RunResult session(const std::vector<std::string> &commands) {
        std::ofstream in(dir.sub("commands"), std::ios::binary | std::ios::trunc);
        for (const std::string &c : commands)
            in << c << '\n';
        in.close();
        return smbd.client({"-t", "30"}, dir.sub("commands"));
    }
    // allinfo of each name (a path inside the share, '\\' between its parts), in one session.
    std::vector<AllInfo> allinfo(const std::vector<std::string> &names) {
        std::vector<std::string> commands;
        for (const std::string &n : names)
            commands.push_back("allinfo \"" + n + "\"");
        std::vector<AllInfo> answers = parse_allinfo(session(commands).output);
        EXPECT_EQ(answers.size(), names.size()) << "smbclient did not answer every name";
        answers.resize(names.size());
        return answers;
    }

    void write_file(const std::string &name, std::size_t size) {
        std::ofstream f(smbd.share + "/" + name, std::ios::binary);
        f << std::string(size, 'x');
    }

    // The program's view of the share: its entries by host name.
    std::map<std::string, DosEntry> program_listing() {
        EXPECT_EQ(dos_change_directory(smbd.share), 0);
        std::vector<DosEntry> entries;
        EXPECT_EQ(dos_find_files(entries), 0);
        std::map<std::string, DosEntry> out;
        for (const DosEntry &e : entries)
            out[e.host_name] = e;
        return out;
    }
};

TEST_F(SambaShare, DosNamesAreSambasShortNames) {
    std::vector<std::string> names;
    names.insert(names.end(), std::begin(NamedFiles), std::end(NamedFiles));
    names.insert(names.end(), std::begin(UnnamableFiles), std::end(UnnamableFiles));
    // Each file a size of its own, so that a name found shows which file it found.
    for (std::size_t i = 0; i < names.size(); ++i)
        write_file(names[i], i);
    std::map<std::string, DosEntry> program = program_listing();
    ASSERT_EQ(program.size(), names.size());

    std::vector<std::string> asked(std::begin(NamedFiles), std::end(NamedFiles));
    for (const char *name : UnnamableFiles)
        asked.push_back(program[name].name);
    std::vector<AllInfo> answers = allinfo(asked);
    for (std::size_t k = 0; k < asked.size(); ++k) {
        const DosEntry &e = program[names[k]];
        const AllInfo &info = answers[k];
        ASSERT_TRUE(info.found) << asked[k] << ": " << info.raw;
        EXPECT_EQ(upper(info.altname), e.name) << asked[k];
        EXPECT_EQ(info.size, static_cast<long long>(e.size)) << asked[k] << " is another file";
        // Names with a leading dot are hidden to both.
        EXPECT_EQ(info.attributes & 0x27, e.attributes) << asked[k];
    }
}

// One file "<c>.t" for every code point where the program's upper case and Unicode's simple
// upper case (the C.UTF-8 locale's) differ, every one either of them upper-cases, and a sample
// of the rest, in every plane: its hash2 name carries the upper case Samba hashed.
TEST_F(SambaShare, UpperCaseIsSambas) {
    locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    ASSERT_TRUE(unicode) << "no C.UTF-8 locale to give Unicode's upper case";
    std::vector<std::string> names;
    for (std::uint32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        bool cased = samba_upper(c) != c ||
                     static_cast<std::uint32_t>(towupper_l(static_cast<wint_t>(c), unicode)) != c;
        if (!cased && c % (c < 0x20000 ? 127 : 4099) != 0) continue;
        std::string name;
        utf8_encode(c, name);
        names.push_back(name + ".t");
    }
    freelocale(unicode);
    for (const std::string &name : names)
        write_file(name, 0);
    std::vector<std::string> commands;
    for (const std::string &name : names)
        commands.push_back("altname \"" + name + "\"");
    std::vector<std::string> answers = lines_of(session(commands).output);
    answers.erase(answers.begin()); // smbclient's greeting
    ASSERT_EQ(answers.size(), names.size());
    std::string differences;
    int count = 0;
    for (std::size_t k = 0; k < names.size(); ++k) {
        std::string mine = dos_name_for(names[k]);
        if (upper(answers[k]) == mine) continue;
        char32_t c = 0;
        utf8_decode(reinterpret_cast<const unsigned char *>(names[k].data()), names[k].size(), c);
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        if (++count <= 20)
            differences += std::string("\n") + code + ": program " + mine + ", Samba " + answers[k];
    }
    EXPECT_EQ(count, 0) << "of " << names.size() << " code points:" << differences;
}

// Two host names with one DOS name: the file a Samba client opens by that name keeps it, the
// one spelt as the DOS name, else the first in directory order. Each pair is made in both
// orders, in two folders, so that directory order and byte order part in one of them.
TEST_F(SambaShare, SharedNameStaysWithTheFileSambaOpens) {
    const char *const pairs[][2] = {
        {"\xc3\xa4", "\xc3\x84"},                 // a-umlaut, A-umlaut
        {"a\xc3\xa9", "A\xc3\xa9"},               // a e-acute, A e-acute
        {"longfilename.txt", "LongFileName.txt"}, // mangled alike
        {"clash 1051314", "clash 723799"},        // a hash2 clash
        {"readme.txt", "README.TXT"},             // the exact name keeps it in either order
    };
    bool parted = false;
    for (int folder = 0; folder < 2; ++folder) {
        std::string sub = "made" + std::to_string(folder);
        ::mkdir((smbd.share + "/" + sub).c_str(), 0755);
        for (std::size_t p = 0; p < std::size(pairs); ++p)
            for (int j = 0; j < 2; ++j)
                write_file(sub + "/" + pairs[p][folder ? 1 - j : j], 1 + 4 * p + 2 * folder + j);
        std::vector<std::string> order; // directory order
        DIR *d = opendir((smbd.share + "/" + sub).c_str());
        ASSERT_TRUE(d);
        while (dirent *e = readdir(d))
            order.push_back(e->d_name);
        closedir(d);
        auto place = [&](const char *name) { return std::find(order.begin(), order.end(), name); };

        ASSERT_EQ(dos_change_directory(smbd.share + "/" + sub), 0);
        std::vector<DosEntry> entries;
        ASSERT_EQ(dos_find_files(entries), 0);
        std::map<std::string, DosEntry> program;
        for (const DosEntry &e : entries)
            program[e.host_name] = e;
        // Samba remembers the long name behind each short name it has made and may go by that
        // rather than read the folder for the short name: it is asked for the shared names
        // first, in a session of each folder's own.
        std::vector<std::string> asked;
        for (const auto &pair : pairs)
            asked.push_back(sub + "\\" + dos_name_for(pair[0]));
        for (const auto &pair : pairs)
            for (const char *name : pair)
                asked.push_back(sub + "\\" + name);
        std::vector<AllInfo> answers = allinfo(asked);
        for (std::size_t p = 0; p < std::size(pairs); ++p) {
            std::string shared = dos_name_for(pairs[p][0]);
            const AllInfo &opened = answers[p];
            const AllInfo &first = answers[std::size(pairs) + 2 * p];
            const AllInfo &second = answers[std::size(pairs) + 2 * p + 1];
            ASSERT_TRUE(opened.found && first.found && second.found) << shared << opened.raw;
            ASSERT_EQ(upper(first.altname), upper(second.altname)) << "no clash: " << shared;
            ASSERT_EQ(upper(first.altname), shared);
            const DosEntry &a = program[pairs[p][0]], &b = program[pairs[p][1]];
            const DosEntry &keeper = a.name == shared ? a : b;
            EXPECT_NE(a.name == shared, b.name == shared) << shared << " is not given once";
            EXPECT_EQ(static_cast<long long>(keeper.size), opened.size)
                << sub << ": Samba opens " << shared << " as the other file";
            bool exact = keeper.host_name == shared;
            bool dir_first = place(pairs[p][0]) < place(pairs[p][1]);
            EXPECT_TRUE(exact || &keeper == (dir_first ? &a : &b)) << shared;
            if (!exact && dir_first != (std::string(pairs[p][0]) < pairs[p][1])) parted = true;
        }
    }
    EXPECT_TRUE(parted) << "the folders list every pair in byte order: nothing is shown";
}

TEST_F(SambaShare, AttributesCrossBetweenSambaAndTheProgram) {
    // clang-format off
    const unsigned cases[] = {DosReadOnly, DosHidden, DosSystem, DosArchive, DosHidden | DosArchive,
                              DosReadOnly | DosHidden | DosSystem | DosArchive};
    // clang-format on
    std::size_t n = std::size(cases);
    for (std::size_t i = 0; i < n; ++i) {
        write_file("SAMBA" + std::to_string(i) + ".TXT", 1);
        write_file("PROG" + std::to_string(i) + ".TXT", 1);
        write_file("PROG" + std::to_string(n + i) + ".TXT", 1);
    }
    // Samba sets them: the program reads them.
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < n; ++i) {
        std::string mode = "+" + letters_of(cases[i]);
        std::transform(mode.begin(), mode.end(), mode.begin(),
                       [](char c) { return static_cast<char>(std::tolower(c)); });
        commands.push_back("setmode \"SAMBA" + std::to_string(i) + ".TXT\" " + mode);
    }
    RunResult r = session(commands);
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    ASSERT_EQ((r.output + r.errors).find("NT_STATUS"), std::string::npos) << r.output << r.errors;
    std::map<std::string, DosEntry> program = program_listing();
    for (std::size_t i = 0; i < n; ++i) {
        std::string name = "SAMBA" + std::to_string(i) + ".TXT";
        std::uint8_t a = 0xFF;
        ASSERT_EQ(dos_get_attributes(name, a), 0) << name;
        EXPECT_EQ(a, cases[i]) << name;
        EXPECT_EQ(program[name].attributes, cases[i]) << name;
    }
    // The program sets them (and clears them again on a second file): Samba shows them.
    for (std::size_t i = 0; i < n; ++i) {
        std::string set = "PROG" + std::to_string(i) + ".TXT";
        std::string cleared = "PROG" + std::to_string(n + i) + ".TXT";
        ASSERT_EQ(dos_set_attributes(set, static_cast<std::uint8_t>(cases[i])), 0);
        ASSERT_EQ(dos_set_attributes(cleared, static_cast<std::uint8_t>(cases[i])), 0);
        ASSERT_EQ(dos_set_attributes(cleared, 0), 0);
    }
    std::vector<std::string> asked;
    for (std::size_t i = 0; i < 2 * n; ++i)
        asked.push_back("PROG" + std::to_string(i) + ".TXT");
    std::vector<AllInfo> answers = allinfo(asked);
    for (std::size_t i = 0; i < n; ++i) {
        const AllInfo &set = answers[i], &cleared = answers[n + i];
        EXPECT_EQ(set.letters, letters_of(cases[i])) << asked[i] << ": " << set.raw;
        EXPECT_EQ(set.attributes & 0x27, cases[i]) << asked[i];
        EXPECT_EQ(cleared.letters, "") << asked[n + i] << ": " << cleared.raw;
    }
}

} // namespace
} // namespace tvx
