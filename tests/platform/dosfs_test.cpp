/*
 * Exercises the DOS-style file layer against a real temporary directory, checking both what the
 * layer reports and what is then on disk. The DosFs fixture resets the layer, the injected faults
 * and the critical-error state around each test, and its listing helpers turn the layer's entries
 * into something easy to compare. Tests put files in place with host calls, go through the dos_
 * functions under DOS names, then look at the result with host calls again. Critical errors reach
 * the global Raised through a hook, so a test can tell an ordinary failure from one that must
 * alert the user. The closing test takes the critical-error mapping by itself, without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/critical.h"
#include "platform/fs/dos_copy.h"
#include "platform/fs/dos_file_info.h"
#include "platform/fs/dos_listing.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/dosfs.h"
#include "support/host_faults.h"
#include "support/real_component.h"
#include "support/test_support.h"

namespace tvx {
namespace {

using test::as_unprivileged;
using test::dos_find_files;
using test::TempDir;

// Global because the hook is a plain function pointer and can carry no fixture with it. Whoever
// installs the hook clears this first.
std::vector<int> Raised;
void record_critical(int code) {
    Raised.push_back(code);
}

// dir is a member, so it exists before SetUp runs and is still there during TearDown: the resets
// happen while the directory is in place.
struct DosFs : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        dos_reset();
        host_faults_reset();
        critical_reset();
        Raised.clear();
        // Installed after critical_reset, since a reset is expected to leave no hook behind (the
        // Critical test below relies on that).
        critical_set_hook(&record_critical);
    }
    void TearDown() override {
        dos_reset();
        host_faults_reset();
        critical_reset();
    }
    // Keyed by DOS name, so two entries with the same DOS name would fall into one: a check on the
    // map's size is also a check that the names are distinct.
    std::map<std::string, DosEntry> listing() {
        std::vector<DosEntry> entries;
        EXPECT_EQ(dos_find_files(entries), 0);
        std::map<std::string, DosEntry> out;
        for (const DosEntry &e : entries)
            out[e.name] = e;
        return out;
    }
    // Every name in the directory, temp files included.
    std::vector<std::string> names_on_disk() {
        std::vector<std::string> out;
        for (const DosEntry &e : all_entries())
            out.push_back(e.host_name);
        return out;
    }
    // Keeps the order the listing gave, which the map of listing() loses.
    std::vector<DosEntry> all_entries() {
        std::vector<DosEntry> entries;
        dos_find_files(entries);
        return entries;
    }
    // Finds out by trying: "0x0" goes in as 3 bytes, without its NUL. The probe file is removed
    // again so that it does not turn up in a test's later listing.
    bool xattrs_supported() {
        dir.write("probe", "");
        bool ok = setxattr("probe", "user.DOSATTRIB", "0x0", 3, 0) == 0;
        unlink("probe");
        return ok;
    }
};

std::string read_handle(int h) {
    std::string s;
    // EXPECT, as the fatal ASSERT forms cannot be used in a function that returns a value. The
    // handle stays open and is the caller's to close.
    EXPECT_EQ(dos_read_all(h, s), 0);
    return s;
}

// Eight entries are made and three must be listed. The directory, the FIFO, the socket, the broken
// link and the link to a directory all drop out.
TEST_F(DosFs, ListingHoldsRegularFilesAndLinksToThemOnly) {
    dir.write("b.txt", "12345");
    dir.write(".hidden", "xy");
    ASSERT_EQ(mkdir("Sub", 0755), 0);
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    ASSERT_EQ(symlink("b.txt", "link.txt"), 0);
    ASSERT_EQ(symlink("nowhere", "broken"), 0);
    ASSERT_EQ(symlink("Sub", "dirlink"), 0);
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A relative name, because sun_path is a short fixed array that a long temporary path could
    // overrun.
    std::strcpy(addr.sun_path, "sock");
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // Closing the descriptor does not remove the socket's name, so the listing still meets it.
    close(s);

    std::vector<DosEntry> entries = all_entries();
    // Fatal on a mismatch, since the lines below index the entries.
    ASSERT_EQ(entries.size(), 3u);
    // Byte order of the host names.
    EXPECT_EQ(entries[0].host_name, ".hidden");
    EXPECT_EQ(entries[1].host_name, "b.txt");
    EXPECT_EQ(entries[2].host_name, "link.txt");
    EXPECT_STREQ(entries[0].name, dos_name_for(".hidden").c_str());
    EXPECT_STREQ(entries[1].name, "B.TXT");
    EXPECT_STREQ(entries[2].name, "LINK.TXT");
    // Nothing set an attribute on this file: the hidden bit comes from the dot at the start of its
    // name.
    EXPECT_EQ(entries[0].attributes & DosHidden, DosHidden);
    EXPECT_EQ(entries[1].attributes & DosHidden, 0);
    EXPECT_EQ(entries[2].size, 5u);
    // The link opens its file.
    int h = dos_open("LINK.TXT", DosReadOnlyMode);
    ASSERT_GT(h, 0);
    EXPECT_EQ(read_handle(h), "12345");
    dos_close(h);
}

TEST_F(DosFs, EmptyDirectoryListsNothing) {
    ASSERT_EQ(mkdir("only-a-dir", 0755), 0);
    EXPECT_TRUE(all_entries().empty());
}

// Two host names here would both be README.TXT in DOS form. The file spelled exactly so keeps the
// name and the other gets a generated one, which must then lead back to the same file.
TEST_F(DosFs, CollidingNamesOpenTheFileTheListingShowed) {
    dir.write("README.TXT", "upper");
    dir.write("readme.txt", "lower");
    dir.write("Long File Name.txt", "long");
    auto files = listing();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files["README.TXT"].host_name, "README.TXT");
    EXPECT_EQ(files["RN7GKF~Z.TXT"].host_name, "readme.txt");
    EXPECT_EQ(files["LO7JQ0~4.TXT"].host_name, "Long File Name.txt");
    const std::pair<const char *, const char *> opens[] = {
        {"RN7GKF~Z.TXT", "lower"},
        {"README.TXT", "upper"},
        {"readme.txt", "upper"}, // a DOS name is a DOS name whatever its case
        {"lo7jq0~4.txt", "long"}};
    // "readme.txt" is the exact host name of the lower-case file and still opens README.TXT,
    // because a name the listing has given out goes before a host spelling.
    for (auto [name, content] : opens) {
        int h = dos_open(name, DosReadOnlyMode);
        ASSERT_GT(h, 0) << name;
        EXPECT_EQ(read_handle(h), content) << name;
        dos_close(h);
    }
    // Once README.TXT is gone, its DOS name does not fall on the other file.
    ASSERT_EQ(dos_delete("README.TXT"), 0);
    EXPECT_FALSE(dos_file_exists("README.TXT"));
    EXPECT_TRUE(dos_file_exists("RN7GKF~Z.TXT"));
    // The name is free now, so this must make a new file. Falling back on a match without regard
    // to case would overwrite readme.txt.
    ASSERT_EQ(dos_replace_file("README.TXT", "new", 3, nullptr), 0);
    EXPECT_EQ(dir.read("readme.txt"), "lower");
    EXPECT_TRUE(dir.exists("README.TXT"));
}

TEST_F(DosFs, NamesTheListingDoesNotKnowAreFoundWithoutRegardToCase) {
    // No listing is asked for before these lookups, so the answers cannot lean on DOS names
    // already given out.
    dir.write("tamro###.db", "db");
    dir.write("x.cfg", "1");
    dir.write("X.Cfg", "2");
    EXPECT_EQ(dos_resolve("TAMRO###.DB"), "tamro###.db");
    // Neither file is spelled X.CFG, so both match equally well, and 'X' (0x58) sorts before 'x'
    // (0x78).
    EXPECT_EQ(dos_resolve("X.CFG"), "X.Cfg"); // first in byte order
    EXPECT_EQ(dos_resolve("x.cfg"), "x.cfg"); // the exact spelling first
    // A name that matches nothing comes back unchanged, ready to be used for a new file.
    EXPECT_EQ(dos_resolve("NEW.TXT"), "NEW.TXT");
    EXPECT_TRUE(dos_file_exists("Tamro###.Db"));
    EXPECT_FALSE(dos_file_exists("nothing"));
    // Paths: every component without regard to case.
    ASSERT_EQ(mkdir("Sub", 0755), 0);
    dir.write("Sub/Notes.Txt", "n");
    EXPECT_EQ(dos_resolve(dir.path + "/SUB/NOTES.TXT"), dir.path + "/Sub/Notes.Txt");
    // A relative path with a backslash comes back absolute and with slashes, while a bare name
    // stays bare.
    EXPECT_EQ(dos_resolve("sub\\notes.txt"), dir.path + "/Sub/Notes.Txt");
}

TEST_F(DosFs, ALookupWhileTheListingIsMadeAheadAnswersAsOneAfterIt) {
    dir.write("TaMrO###.cFg", "cfg");
    dir.write("x.cfg", "1");
    dir.write("X.Cfg", "2");           // first in byte order
    dir.write("abcdefgh.ijk", "long"); // more letters than are worth asking each spelling of
    // TAMRO###.CFG has 8 letters and so 256 spellings; ABCDEFGH.IJK has 11 and so 2048. The last
    // case differs from the file on disk in its final letter only and must come back as asked.
    const std::pair<const char *, const char *> cases[] = {
        {"TAMRO###.CFG", "TaMrO###.cFg"}, {"X.CFG", "X.Cfg"},
        {"NEW.TXT", "NEW.TXT"},           {"ABCDEFGH.IJK", "abcdefgh.ijk"},
        {"ABCDEFGH.IJL", "ABCDEFGH.IJL"},
    };
    for (const auto &[name, host] : cases) {
        for (bool ahead : {false, true}) {
            // Each pass starts from a reset, so that the listing begun in one pass cannot answer
            // for the next.
            dos_reset();
            if (ahead) dos_begin_listing(true);
            EXPECT_EQ(dos_resolve(name), host) << name << (ahead ? ", listing ahead" : "");
        }
    }
}

TEST_F(DosFs, HandlesReadWriteSeekAndClose) {
    dir.write("DATA.BIN", "");
    int h = dos_open("DATA.BIN", DosReadWriteMode);
    ASSERT_GT(h, 0);
    EXPECT_EQ(dos_write(h, "hello world", 11), 11);
    EXPECT_EQ(dos_seek(h, 6, SEEK_SET), 6);
    char buf[16] = {};
    // Asks for 16 bytes with 5 left. The buffer began as zeros, so the text is still terminated
    // for the comparison below.
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "world");
    // End of file is 0, which callers can tell from the -1 of a closed handle below.
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 0);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(dos_close(h), 1);
    EXPECT_EQ(dos_read(h, buf, 1), -1);
    EXPECT_EQ(dos_open("MISSING", DosReadOnlyMode), -1);
    ASSERT_EQ(mkdir("ADIR", 0755), 0);
    EXPECT_EQ(dos_open("ADIR", DosReadOnlyMode), -1);
    EXPECT_EQ(dos_open("ADIR", DosReadWriteMode), -1);
    // A missing file, a directory and a stale handle are ordinary failures and must not raise a
    // critical error.
    EXPECT_TRUE(Raised.empty());
}

TEST_F(DosFs, InjectedWriteErrors) {
    dir.write("OUT.BIN", "");
    int h = dos_open("OUT.BIN", DosWriteOnlyMode);
    ASSERT_GT(h, 0);
    dos_inject_write_error(ENOSPC); // a full disk: a short write, no critical error
    // Half of the 8 bytes go out, so the file holds "1234" at this point.
    EXPECT_EQ(dos_write(h, "12345678", 8), 4);
    EXPECT_TRUE(Raised.empty());
    dos_inject_write_error(EROFS);
    EXPECT_EQ(dos_write(h, "abc", 3), -1);
    dos_inject_write_error(EIO);
    EXPECT_EQ(dos_write(h, "abc", 3), -1);
    // One code for each of the two failed writes, in order, and none for the full disk.
    EXPECT_EQ(Raised, (std::vector<int>{CriticalWriteProtected, CriticalGeneralFailure}));
    EXPECT_EQ(dos_write(h, "abc", 3), 3); // the injection was for one write
    dos_close(h);
    // The failed writes neither stored a byte nor moved the position: "abc" follows directly on
    // "1234".
    EXPECT_EQ(dir.read("OUT.BIN"), "1234abc");
}

// The read-only attribute holds for root too: the program enforces it.
TEST_F(DosFs, ReadOnlyFilesCannotBeWrittenOrDeletedButCanBeRenamed) {
    bool xattrs = xattrs_supported();
    dir.write("MODE.TXT", "old");
    ASSERT_EQ(chmod("MODE.TXT", 0444), 0);
    std::vector<std::string> files = {"MODE.TXT"};
    if (xattrs) {
        dir.write("XATTR.TXT", "old");
        // 0x21 is read-only (0x01) with archive (0x20). There is no chmod on this file, so the
        // attribute alone has to make it read-only.
        ASSERT_EQ(setxattr("XATTR.TXT", "user.DOSATTRIB", "0x21", 4, 0), 0);
        files.push_back("XATTR.TXT");
    }
    for (const std::string &f : files) {
        std::uint8_t a = 0;
        ASSERT_EQ(dos_get_attributes(f, a), 0);
        EXPECT_TRUE(a & DosReadOnly) << f;
        EXPECT_EQ(dos_open(f, DosReadWriteMode), -1) << f;
        EXPECT_EQ(dos_open(f, DosWriteOnlyMode), -1) << f;
        EXPECT_EQ(dos_delete(f), 1) << f;
        // Putting a new file in place by rename needs write permission on the directory only, so
        // the host would not refuse this. The refusal has to come from the file's own attribute.
        EXPECT_EQ(dos_replace_file(f, "new", 3, nullptr), 1) << f;
        EXPECT_EQ(dir.read(f), "old") << f;
        int h = dos_open(f, DosReadOnlyMode);
        EXPECT_GT(h, 0) << f;
        dos_close(h);
    }
    // A rename changes the directory entry and not the contents, which is why the attribute does
    // not stand in its way.
    EXPECT_EQ(dos_rename_no_replace("MODE.TXT", "RENAMED.TXT"), 0);
    EXPECT_TRUE(dir.exists("RENAMED.TXT"));
    EXPECT_EQ(dir.read("RENAMED.TXT"), "old");
}

TEST_F(DosFs, AttributesFromModeBitsAndTheExtendedAttribute) {
    dir.write("F.TXT", "x");
    ASSERT_EQ(chmod("F.TXT", 0664), 0);
    // Starts with all bits set, so that a result of 0 shows the call really wrote it.
    std::uint8_t a = 0xFF;
    ASSERT_EQ(dos_get_attributes("F.TXT", a), 0);
    EXPECT_EQ(a, 0);

    // Read-only: every write bit goes; clearing it gives the owner's back.
    ASSERT_EQ(dos_set_attributes("F.TXT", DosReadOnly), 0);
    struct stat st {};
    stat("F.TXT", &st);
    // 0664 without its three write bits (0222) is 0444.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    ASSERT_EQ(dos_get_attributes("F.TXT", a), 0);
    EXPECT_EQ(a & DosReadOnly, DosReadOnly);
    ASSERT_EQ(dos_set_attributes("F.TXT", 0), 0);
    stat("F.TXT", &st);
    // 0444 with the owner's write bit (0200) is 0644. The group's write bit from the original 0664
    // is not brought back.
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // The mode-bit checks above have already run by now; only the rest needs extended attributes.
    if (!xattrs_supported()) GTEST_SKIP() << "no extended attributes here";
    // Each value replaces the one before, so bits must be cleared as well as set. The last step
    // also has to undo a read-only file.
    for (std::uint8_t want :
         {std::uint8_t(DosHidden | DosSystem | DosArchive), std::uint8_t(DosArchive),
          std::uint8_t(DosReadOnly | DosSystem), std::uint8_t(0)}) {
        ASSERT_EQ(dos_set_attributes("F.TXT", want), 0);
        ASSERT_EQ(dos_get_attributes("F.TXT", a), 0);
        EXPECT_EQ(a, want);
    }
    ASSERT_EQ(dos_set_attributes("F.TXT", DosHidden | DosArchive), 0);
    char raw[32] = {};
    ssize_t n = getxattr("F.TXT", "user.DOSATTRIB", raw, sizeof raw);
    // 0x02 | 0x20 gives 0x22. getxattr returns -1 on failure, which must not become a string
    // length, so that case compares as an empty string.
    EXPECT_EQ(std::string(raw, n > 0 ? n : 0), "0x22"); // Samba's text, no NUL
}

// Low byte first: 0x1234 is stored as 34 12. put32 stores the low word first, which makes the
// whole number little-endian.
void put16(std::string &b, unsigned v) {
    b += char(v & 0xFF);
    b += char(v >> 8 & 0xFF);
}
void put32(std::string &b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Samba's binary user.DOSATTRIB: the hex text, its NUL, the version word, the union level,
// then the info record (valid flags 0x11: attribute and creation time; version 2 has none).
std::string samba_blob(const std::string &hex, unsigned version, std::uint32_t attrib,
                       std::uint32_t valid_flags = 0x11) {
    // Worked through for "0x24" in version 3: 5 bytes with the NUL, padded to 6; two words bring
    // it to 10, padded to 12; flags at 12, attribute at 16, then 24 zero bytes, 44 in all. An
    // empty text takes 2 bytes, and the record then starts at 8.
    std::string b = hex;
    b += '\0';
    if (b.size() % 2) b += '\0';
    put16(b, version);
    // The union level repeats the version number.
    put16(b, version);
    while (b.size() % 4)
        b += '\0';
    // Version 1 has no word ahead of the attribute. The later ones do, and a reader that missed
    // the difference would take the flags for the attribute.
    if (version == 1) {
        put32(b, attrib);
    } else {
        put32(b, version == 2 ? 0 : valid_flags);
        put32(b, attrib);
    }
    b += std::string(24, '\0');
    return b;
}

TEST_F(DosFs, SambaFormsOfTheExtendedAttributeAreRead) {
    if (!xattrs_supported()) GTEST_SKIP() << "no extended attributes here";
    // Text is read as hexadecimal with or without the prefix, so "20" is 0x20, archive. Where a
    // binary record disagrees with its text, the record counts: "0x0" with 0x02 in the record is
    // hidden. Unreadable text gives no attributes and is not an error.
    const std::pair<std::string, std::uint8_t> cases[] = {
        {std::string("0x22"), DosHidden | DosArchive},
        {std::string("0x22\0", 5), DosHidden | DosArchive},
        {std::string("0x4", 3), DosSystem},
        {std::string("20"), DosArchive},
        {samba_blob("0x24", 3, 0x24), DosSystem | DosArchive},
        {samba_blob("0x1", 3, 0x01), DosReadOnly},
        {samba_blob("", 4, 0x06), DosHidden | DosSystem},
        {samba_blob("", 5, 0x20), DosArchive},
        {samba_blob("0x0", 5, 0x02), DosHidden},
        {samba_blob("", 1, 0x04), DosSystem},
        {samba_blob("", 2, 0x22), DosHidden | DosArchive},
        // Samba takes the attribute word even when the valid flags leave it out.
        {samba_blob("", 5, 0x27, 0x10), DosReadOnly | DosHidden | DosSystem | DosArchive},
        {samba_blob("", 4, 0x04, 0), DosSystem},
        {samba_blob("0x0", 3, 0x21, 0), DosReadOnly | DosArchive},
        {std::string("junk"), 0},
    };
    int i = 0;
    for (const auto &[value, want] : cases) {
        // The name gives the row in a failure message: F8 is the ninth case.
        std::string name = "F" + std::to_string(i++);
        dir.write(name, "");
        // The length is passed explicitly, so NULs inside a value are stored and none is added.
        ASSERT_EQ(setxattr(name.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0), 0);
        std::uint8_t a = 0xFF;
        ASSERT_EQ(dos_get_attributes(name, a), 0);
        EXPECT_EQ(a, want) << name;
    }
}

TEST_F(DosFs, ReplaceWritesAtomicallyAndKeepsTheSpellingOnDisk) {
    dir.write("tamro###.db", "old contents");
    ASSERT_EQ(chmod("tamro###.db", 0640), 0);
    int h = -1;
    ASSERT_EQ(dos_replace_file("TAMRO###.DB", "new", 3, &h), 0);
    EXPECT_EQ(dir.read("tamro###.db"), "new");
    EXPECT_FALSE(dir.exists("TAMRO###.DB"));
    struct stat st {};
    stat("tamro###.db", &st);
    // The contents now come from a new file, so the old file's mode has to be carried over to it.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The handle is open on the new file, after its last byte, for reading only: this program
    // is no writer of it to another that asks (a read lease is granted).
    ASSERT_GT(h, 0);
    EXPECT_EQ(dos_seek(h, 0, SEEK_CUR), 3);
    EXPECT_EQ(dos_probe_writers(h), DosWriters::None);
    // An open for writing has to wait while another descriptor holds a read lease. Without this,
    // the writer opened below could stall.
    dos_let_go_lease(h);
    EXPECT_EQ(dos_seek(h, 0, SEEK_SET), 0);
    EXPECT_EQ(read_handle(h), "new");
    // A descriptor open for writing elsewhere (`cp`, `cat >`, smbd for a client) is a writer.
    int writer = open("tamro###.db", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // The host refuses a read lease while a descriptor is open for writing, even one in this same
    // process. That refusal is how a writer shows.
    EXPECT_EQ(dos_probe_writers(h), DosWriters::Writer);
    close(writer);
    dos_close(h);
    // A new file takes the name as given.
    ASSERT_EQ(dos_replace_file("TAMRO###.CFG", "cfg", 3, nullptr), 0);
    EXPECT_EQ(dir.read("TAMRO###.CFG"), "cfg");
    // A link keeps pointing at the replaced file.
    dir.write("real.txt", "r");
    ASSERT_EQ(symlink("real.txt", "LINK.TXT"), 0);
    ASSERT_EQ(dos_replace_file("LINK.TXT", "via link", 8, nullptr), 0);
    EXPECT_EQ(dir.read("real.txt"), "via link");
    struct stat lst {};
    // lstat looks at the link itself, where stat would follow it and report the file.
    lstat("LINK.TXT", &lst);
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
    std::vector<std::string> names = names_on_disk();
    EXPECT_EQ(names,
              (std::vector<std::string>{"LINK.TXT", "TAMRO###.CFG", "real.txt", "tamro###.db"}));
}

TEST_F(DosFs, FailedReplaceLeavesTheOldFileAsItWas) {
    // The explicit length keeps the NUL and what follows it; built from the literal alone, the
    // string would end after 5 bytes. Line ends and NULs must survive the failure unchanged.
    const std::string old = std::string("old\r\n\0bytes", 11);
    struct Case {
        const char *what;
        int injected;
        std::vector<int> critical;
    };
    const Case cases[] = {{"full disk", ENOSPC, {}},
                          {"write-protected disk", EROFS, {CriticalWriteProtected}},
                          {"device failure", EIO, {CriticalGeneralFailure}}};
    for (const Case &c : cases) {
        dir.write("TAMRO###.DB", old);
        // Cleared in each round, so that the codes compared below belong to this case alone.
        Raised.clear();
        dos_inject_write_error(c.injected);
        int h = -1;
        EXPECT_EQ(dos_replace_file("TAMRO###.DB", "replacement data", 16, &h), 1) << c.what;
        // A caller that gets a failure must not be left with something that looks like an open
        // handle.
        EXPECT_EQ(h, -1);
        EXPECT_EQ(dir.read("TAMRO###.DB"), old) << c.what;
        EXPECT_EQ(Raised, c.critical) << c.what;
        EXPECT_EQ(names_on_disk(), std::vector<std::string>{"TAMRO###.DB"}) << c.what;
    }
    // A directory: not replaced.
    ASSERT_EQ(mkdir("ADIR", 0755), 0);
    EXPECT_EQ(dos_replace_file("ADIR", "x", 1, nullptr), 1);
}

TEST_F(DosFs, ReplaceInAnUnwritableDirectoryFails) {
    REQUIRE_ROOT("replaces as another user, in a directory only root may write");
    dir.write("TAMRO###.DB", "old");
    // The other user may enter the directory and read the file but cannot create a name here,
    // which a replace needs.
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod("TAMRO###.DB", 0644), 0);
    int result = as_unprivileged([] {
        // Reset again as the other user, so that state set up as root does not decide the outcome.
        dos_reset();
        host_faults_reset();
        critical_reset();
        return dos_replace_file("TAMRO###.DB", "new", 3, nullptr);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dir.read("TAMRO###.DB"), "old");
    EXPECT_EQ(names_on_disk(), std::vector<std::string>{"TAMRO###.DB"});
}

TEST_F(DosFs, CurrentDirectoryChangesComponentByComponentIgnoringCase) {
    ASSERT_EQ(mkdir("Letters", 0755), 0);
    ASSERT_EQ(mkdir("Letters/Old Ones", 0755), 0);
    dir.write("letters.txt", ""); // a file of that name is not a directory to enter
    std::string cwd;
    ASSERT_EQ(dos_get_current_directory(cwd), 0);
    EXPECT_EQ(cwd, dir.path);
    // Both components are given in the wrong case and with a DOS separator. The directory reported
    // afterwards has the spelling on disk.
    ASSERT_EQ(dos_change_directory("LETTERS\\old ones"), 0);
    ASSERT_EQ(dos_get_current_directory(cwd), 0);
    EXPECT_EQ(cwd, dir.path + "/Letters/Old Ones");
    ASSERT_EQ(dos_change_directory(".."), 0);
    ASSERT_EQ(dos_get_current_directory(cwd), 0);
    EXPECT_EQ(cwd, dir.path + "/Letters");
    EXPECT_EQ(dos_change_directory("nowhere"), 1);
    // A drive letter and an empty path are errors, not requests to stay where one is.
    EXPECT_EQ(dos_change_directory("D:"), 1);
    EXPECT_EQ(dos_change_directory(""), 1);
    // An absolute path with a trailing slash is accepted, and the slash does not show in the
    // directory reported.
    ASSERT_EQ(dos_change_directory(dir.path + "/letters/OLD ONES/"), 0);
    ASSERT_EQ(dos_get_current_directory(cwd), 0);
    EXPECT_EQ(cwd, dir.path + "/Letters/Old Ones");
    EXPECT_EQ(dos_change_directory("/"), 0);
    ASSERT_EQ(dos_get_current_directory(cwd), 0);
    EXPECT_EQ(cwd, "/");
}

TEST_F(DosFs, SetCurrentDirectoryTakesThePathAsItIs) {
    ASSERT_EQ(mkdir("Letters", 0755), 0);
    std::string cwd;
    ASSERT_EQ(dos_set_current_directory(dir.path + "/Letters"), 0);
    ASSERT_EQ(dos_get_current_directory(cwd), 0);
    EXPECT_EQ(cwd, dir.path + "/Letters");
    EXPECT_EQ(dos_set_current_directory(dir.path + "/letters"), 1); // no case-insensitive lookup
    EXPECT_EQ(dos_set_current_directory(dir.path + "/gone"), 1);
    ASSERT_EQ(dos_get_current_directory(cwd), 0);
    // The two failed calls left the current directory where it was.
    EXPECT_EQ(cwd, dir.path + "/Letters");
    EXPECT_TRUE(Raised.empty());
}

TEST_F(DosFs, DatesArePackedInLocalTimeFrom1980) {
    const char *tz = std::getenv("TZ");
    // Copied, because setenv may invalidate the string getenv returned.
    std::string saved = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        long long t;
        std::uint16_t date, time;
    };
    // The date is (year - 1980) << 9 | month << 5 | day: 20 << 9 | 2 << 5 | 29 is 0x285D. The time
    // is hour << 11 | minute << 5 | seconds / 2: 13 << 11 | 45 << 5 | 29 is 0x6DBD. Seven bits of
    // year end at 1980 + 127 = 2107, so times outside the range are held at its first or last
    // moment.
    const Case cases[] = {
        {951831958, 0x285D, 0x6DBD}, // 2000-02-29 13:45:58
        {0, 0x0021, 0},              // 1970: shows as 1 January 1980
        {315532800, 0x0021, 0},      // 1980-01-01 00:00:00
        {4354819200LL, 127 << 9 | 12 << 5 | 31, 23 << 11 | 59 << 5 | 29}, // after 2107
    };
    for (const Case &c : cases) {
        std::uint16_t d = 0, t = 0;
        dos_pack_time(c.t, d, t);
        EXPECT_EQ(d, c.date) << c.t;
        EXPECT_EQ(t, c.time) << c.t;
    }
    // Tests the pointer and not the saved text, since a TZ that is set but empty differs from one
    // that is not set.
    if (tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // The zone belongs to the whole process, so later tests would otherwise go on in UTC. The
    // checks above are EXPECTs, so a failure there still reaches this.
    tzset();
}

TEST_F(DosFs, SizesAndDiskFiguresAre64Bit) {
    int fd = open("BIG.BIN", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Past the 32-bit limit of 4,294,967,296: a size cut to 32 bits would show as 705,032,704.
    ASSERT_EQ(ftruncate(fd, 5'000'000'000LL), 0); // sparse
    close(fd);
    auto files = listing();
    EXPECT_EQ(files["BIG.BIN"].size, 5'000'000'000ULL);
    DosDiskFree df;
    ASSERT_EQ(dos_disk_free(df), 0);
    EXPECT_GT(df.total_bytes, 0u);
    EXPECT_LE(df.free_bytes, df.total_bytes);
    // The byte total must be exactly the product of the cluster figures, so the two ways of
    // stating the size cannot drift apart.
    EXPECT_EQ(df.total_bytes, df.total_clusters * df.sectors_per_cluster * df.bytes_per_sector);
    EXPECT_LE(dos_disk_label().size(), 255u);
}

TEST_F(DosFs, HostileNamesOnDiskListSafely) {
    const std::string names[] = {"\x1b]0;title\x07", "ctl\x01\x02.txt", "bad\xff\xfe",
                                 std::string(200, 'L') + ".txt"};
    // Each file holds its own name, so reading it back tells which file was opened.
    for (const std::string &n : names)
        dir.write(n, n);
    std::vector<DosEntry> entries = all_entries();
    ASSERT_EQ(entries.size(), 4u);
    for (const DosEntry &e : entries) {
        // Compared as unsigned, since a byte of 0x80 or more can be negative as a plain char and
        // would fail for the wrong reason.
        for (const char *p = e.name; *p; ++p)
            EXPECT_GE(static_cast<unsigned char>(*p), 0x20);
        int h = dos_open(e.name, DosReadOnlyMode);
        ASSERT_GT(h, 0) << e.name;
        // The cleaned-up DOS name must still lead to the file with the raw name.
        EXPECT_EQ(read_handle(h), e.host_name);
        dos_close(h);
    }
}

TEST(Critical, HostErrorsMapOntoTheDosCodes) {
    // -1 marks an error that is not critical and goes back to the caller as an ordinary failure.
    const std::pair<int, int> disk[] = {{EROFS, 0},  {ENOMEDIUM, 2}, {ENXIO, 2},   {ENODEV, 2},
                                        {EIO, 12},   {ENOSPC, -1},   {ENOENT, -1}, {EACCES, -1},
                                        {EPERM, -1}, {EEXIST, -1}};
    for (auto [e, code] : disk)
        EXPECT_EQ(critical_code_for_errno(e, false), code) << e;
    // The second argument selects the printer: the same ENOSPC that is ordinary on a disk is
    // critical there.
    EXPECT_EQ(critical_code_for_errno(ENOSPC, true), 9);
    EXPECT_EQ(critical_code_for_errno(EIO, true), 12);

    critical_reset();
    EXPECT_FALSE(critical_check_errno(ENOENT));
    EXPECT_TRUE(critical_check_errno(EROFS)); // no handler yet: kept for standard error
    critical_raise(CriticalOutOfPaper);
    // Reports collect in the order they were raised, and ENOENT, which is not critical, has added
    // nothing.
    EXPECT_STREQ(critical_pending_report(),
                 "0001 - Disk is Write Protected !\n0009 - Printer is Out of Paper !\n");
    Raised.clear();
    EXPECT_EQ(critical_set_hook(&record_critical), nullptr);
    EXPECT_TRUE(critical_check_errno(ENODEV));
    // Only the new error arrives: the two kept from before the hook was set are not played back to
    // it.
    EXPECT_EQ(Raised, std::vector<int>{2});
    // Setting a hook returns the one it replaces, so a caller can put the earlier one back.
    EXPECT_EQ(critical_set_hook(nullptr), &record_critical);
    critical_reset();
    EXPECT_STREQ(critical_pending_report(), "");
}

} // namespace
} // namespace tvx
