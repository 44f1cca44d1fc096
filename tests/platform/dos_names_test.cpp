#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fs/dosfs.h"

namespace tvx {
namespace {

struct NameCase {
    const char *host;
    const char *dos;
};

TEST(DosNames, HostNamesGiveTheirDosNames) {
    const NameCase cases[] = {
        // Samba's hash2 checks.
        {"Long File Name.txt", "LO7JQ0~4.TXT"},
        {"index.html", "ISGWWQ~4"},
        {"archive.tar.gz", "A8G37E~6.GZ"},
        {".bashrc", "_J265M~E"},
        {"con.txt", "CSHOFG~F.TXT"},
        {"a b.c", "A38W04~C.C"},
        {"verylongname", "VPG55T~M"},
        {"\xc3\x9c"
         "n"
         "\xc3\xaf"
         "c"
         "\xc3\xb6"
         "d"
         "\xc3\xa9"
         ".doc",
         "_NN66X~4.DOC"},
        // Samba mangles LPT4 like the other reserved names, with or without an extension.
        {"lpt4", "LK8OWQ~H"},
        {"LPT4", "LK8OWQ~H"},
        {"lpt4.txt", "LK8OWQ~H.TXT"},
        {"LPT4.DOC", "LK8OWQ~H.DOC"},
        {"com4", "CR23RR~4"},
        // ... but not COM5-9 or LPT5-9.
        {"com5", "COM5"},
        {"COM5.TXT", "COM5.TXT"},
        {"lpt9", "LPT9"},
        // An empty base before a 1-3 character extension is kept; a longer one is hashed.
        {".a", ".A"},
        {".ab", ".AB"},
        {".abc", ".ABC"},
        {".txt", ".TXT"},
        {".abcd", "_U7HT5~5"},
        {"..abc", "_2X68P~T.ABC"},
        // Valid 8.3 names show as themselves, upper-cased.
        {"README", "README"},
        {"ReadMe.TXT", "README.TXT"},
        {"12345678.123", "12345678.123"},
        {"readme.txt", "README.TXT"},
        {"a", "A"},
        {"{}~!.@#$", "{}~!.@#$"},
        {"x-y_z.'()", "X-Y_Z.'()"},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(dos_name_for(c.host), c.dos) << c.host;
}

TEST(DosNames, NamesThatAreNot83AreMangled) {
    const char *mangled[] = {"abcdefghi",  "abc.defg", "a.b.c",   "abc.",     ".bash",
                             "nul",        "LPT1.TXT", "com4",    "aux.c",    "a+b",
                             "with space", "semi;c",   "tab\tin", "comma,x",  "\xc3\xa9t\xc3\xa9",
                             "a[1]",       "x=y",      "q\"uote", "ast*risk", "pct+.a"};
    for (const char *name : mangled) {
        std::string dos = dos_name_for(name);
        EXPECT_FALSE(dos_is_valid_83(name)) << name;
        ASSERT_GE(dos.size(), 8u) << name;
        EXPECT_EQ(dos[6], '~') << name;
    }
    EXPECT_TRUE(dos_is_valid_83("CON1"));
    EXPECT_TRUE(dos_is_valid_83("LPT5.DOC"));
    EXPECT_FALSE(dos_is_valid_83(""));
}

// Names that could reach the screen raw if passed through: control bytes, escape sequences,
// invalid UTF-8, and very long names all get short names of safe characters only.
TEST(DosNames, HostileNamesGetSafeStableNames) {
    const std::string names[] = {
        std::string("\x1b[2J\x1b[31mred.txt"),
        std::string("bell\x07\x08.doc"),
        std::string("\x01\x02\x03"),
        std::string("\xff\xfe\x80.bad"),
        std::string("ok\xc3"),
        std::string("x\n.\r"),
        std::string(200, 'n'),
        std::string(200, 'n') + ".txt",
        std::string(300, '\x9b'),
    };
    for (const std::string &name : names) {
        std::string dos = dos_name_for(name);
        EXPECT_LE(dos.size(), 12u);
        for (unsigned char c : dos) {
            bool safe = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '~' || c == '.' ||
                        c == '_' || c == '$' || c == '-';
            EXPECT_TRUE(safe) << "byte " << int(c) << " in the name of a hostile file";
        }
        EXPECT_EQ(dos, dos_name_for(name));
    }
    EXPECT_EQ(dos_name_for(std::string(200, 'n') + ".txt").substr(8), ".TXT");
}

// Text after the leading ASCII run is upper-cased only when all of it is valid UTF-8; else it
// is hashed as it is.
TEST(DosNames, MalformedUtf8IsHashedAsItIs) {
    const NameCase cases[] = {
        {"ab\xc3\xa9z.txt", "AJ7Y5X~E.TXT"},            // valid: the e-acute upper-cased
        {"ab\xc3\xa9z\xff.txt", "AMDN8K~9.TXT"},        // a stray byte further on
        {"ab\xc3\xa9z\xc3", "AMDN8K~L"},                // cut short at the end
        {"\xc3\xa9t\xc3\xa9\xed\xa0\x80x", "_LUCZC~W"}, // a surrogate
        {"\xc3\xa9\xe0\x80\xafy", "_JDK56~H"},          // an overlong form
        {"\xc3\xa9\xf4\x90\x80\x80q", "_WU181~E"},      // above U+10FFFF
        {"\xc3\xa9\xf0\x9f\x98\x80q", "_LXR3D~J"},      // four bytes, valid
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(dos_name_for(c.host), c.dos) << c.dos;
}

TEST(DosNames, CollisionsKeepOneNameAndMoveTheOthersDeterministically) {
    struct Case {
        std::vector<std::string> hosts; // in directory order
        std::vector<std::string> dos;
    };
    const Case cases[] = {
        // The host name that already is the DOS name keeps it, in either order; the other is
        // hashed as it is.
        {{"README.TXT", "readme.txt"}, {"README.TXT", "RN7GKF~Z.TXT"}},
        {{"readme.txt", "README.TXT"}, {"RN7GKF~Z.TXT", "README.TXT"}},
        // Neither is its DOS name: the first in directory order keeps it, not the first in
        // byte order.
        {{"ReadMe.TXT", "readme.TXT"}, {"README.TXT", "RN7GKF~Z.TXT"}},
        {{"readme.TXT", "ReadMe.TXT"}, {"README.TXT", "R71G3G~F.TXT"}},
        // Mangled names of the same name in other cases; the upper-case one hashes as it is to
        // the shared name, so its last digit steps on.
        {{"long file name.txt", "Long File Name.txt", "LONG FILE NAME.TXT"},
         {"LO7JQ0~4.TXT", "LP260X~W.TXT", "LO7JQ0~5.TXT"}},
        // A true hash clash: the second is hashed with its case kept.
        {{"clash 1051314", "clash 723799"}, {"C3UHJU~3", "C43I5S~B"}},
        {{"clash 723799", "clash 1051314"}, {"C3UHJU~3", "C74BAY~Z"}},
        // A clash of names without letters: the case-kept hash is the same, so the last
        // digit steps on.
        {{"0 149599", "0 312382"}, {"0Q394X~I", "0Q394X~J"}},
        // A stepped name does not take a name another file has as its own.
        {{"0Q394X~J", "0 312382", "0 149599"}, {"0Q394X~J", "0Q394X~I", "0Q394X~K"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dos_names_for_directory(c.hosts), c.dos) << c.hosts[0];
}

TEST(DosNames, ManyNamesAreUniqueAndFast) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 20000; ++i)
        hosts.push_back("File Number " + std::to_string(i));
    for (int i = 0; i < 20000; ++i)
        hosts.push_back("file number " + std::to_string(i));
    std::sort(hosts.begin(), hosts.end());
    std::vector<std::string> dos = dos_names_for_directory(hosts);
    std::vector<std::string> sorted = dos;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(dos, dos_names_for_directory(hosts));
}

} // namespace
} // namespace tvx
