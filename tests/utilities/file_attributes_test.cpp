// File Attributes through whole sessions: the marks, the keys, the bits on disk, on a file
// system with extended attributes and on one without.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/real_component.h"
#include "support/screen_picture.h"
#include "utilities/private_mount.h"
#include "utilities/utilities_fixture.h"

namespace tvx::test {
namespace {

using namespace keys;

const std::string Space = " ";
const std::string CurrentMark = "\xCD\xCD>", NewMark = "<\xCD\xCD"; // as the cells hold them
constexpr const char *DosAttrib = "user.DOSATTRIB";
constexpr std::uint8_t Highlighted = 0x70; // black on light grey

bool set_dosattrib(const std::string &path, const std::string &value) {
    return setxattr(path.c_str(), DosAttrib, value.data(), value.size(), 0) == 0;
}

// The extended attribute as stored, or "none".
std::string dosattrib(const std::string &path) {
    char value[256];
    ssize_t n = getxattr(path.c_str(), DosAttrib, value, sizeof value);
    return n < 0 ? "none" : std::string(value, static_cast<std::size_t>(n));
}

struct AttributeSession : UtilitySession {
    void SetUp() override {
        dir.write("alpha.txt", "a");
        if (!set_dosattrib(dir.sub("alpha.txt"), "0x20"))
            GTEST_SKIP() << "no extended attributes in " << dir.path;
    }
    // The box opened on the first file, the keys, then Esc out of the pull-down and a key.
    SessionResult run(const std::vector<std::string> &keys, std::size_t *box = nullptr) {
        Script s;
        s.choose(InformationMenu, FileAttributes);
        if (box) *box = s.at();
        return run_session(s.then(keys).then({Esc, "x"}).keys);
    }
};

TEST_F(AttributeSession, BoxShowsTheCurrentSetAndAnEmptyNewColumn) {
    std::size_t box;
    SessionResult r = run({Esc}, &box);
    ASSERT_GT(r.screens.size(), box + 1);
    const ScreenSnapshot &s = r.screens[box];
    // clang-format off
    EXPECT_TRUE(screen_shows(s, {20, 6, 50, 15}, {
        "╔═══════ File Attributes ═════╗",
        "║         ALPHA   .TXT        ║",
        "║   Current         New       ║",
        "║          Read Only          ║",
        "║          System             ║",
        "║          Hidden             ║",
        "║     ══>  Archive            ║",
        "║                             ║",
        "║ Hit Spacebar to Set/Reset!  ║",
        "╚═════════════════════════════╝",
    }));
    // clang-format on
    EXPECT_EQ(s.attr(31, 9), Highlighted);
    EXPECT_NE(s.attr(31, 12), Highlighted);
    // Esc wrote nothing, closed the box, and left the pull-down open.
    EXPECT_EQ(dosattrib(dir.sub("alpha.txt")), "0x20");
    EXPECT_EQ(r.screens[box + 1].cells, r.screens[box - 1].cells);
    EXPECT_EQ(footer_on(r.screens[box + 1]), "Esc-Exit");
}

TEST_F(AttributeSession, SpaceMarksAndUnmarksTheHighlightedRowWhichWraps) {
    std::size_t box;
    // Up from Read Only reaches Archive, Down from Archive Read Only again; H and P too.
    SessionResult r = run({Up, Space, Down, Space, Space, "P", "P", Space, "H", Esc}, &box);
    ASSERT_GT(r.screens.size(), box + 9);
    auto new_marks = [](const ScreenSnapshot &s) {
        std::string marks;
        for (int row = 9; row <= 12; ++row)
            marks += s.text(42, row, 3) == NewMark ? 'x' : s.text(42, row, 3) == "   " ? '.' : '?';
        return marks;
    };
    auto highlighted_row = [](const ScreenSnapshot &s) {
        for (int row = 9; row <= 12; ++row)
            if (s.attr(31, row) == Highlighted) return row;
        return -1;
    };
    EXPECT_EQ(highlighted_row(r.screens[box + 1]), 12);
    EXPECT_EQ(new_marks(r.screens[box + 2]), "...x");
    EXPECT_EQ(highlighted_row(r.screens[box + 3]), 9);
    EXPECT_EQ(new_marks(r.screens[box + 4]), "x..x");
    EXPECT_EQ(new_marks(r.screens[box + 5]), "...x"); // twice: unmarked again
    EXPECT_EQ(highlighted_row(r.screens[box + 7]), 11);
    EXPECT_EQ(new_marks(r.screens[box + 8]), "..xx");
    EXPECT_EQ(highlighted_row(r.screens[box + 9]), 10);
    EXPECT_EQ(dosattrib(dir.sub("alpha.txt")), "0x20"); // Esc: nothing written
}

TEST_F(AttributeSession, EnterWritesTheNewSetWhenItDiffers) {
    // A Samba binary version 5 record for read-only and archive: rewritten only when the set
    // changes (a write stores the text form).
    const std::string binary("0x21\0\0\x05\0\x05\0\0\0\x11\0\0\0\x21\0\0\0\0\0\0\0\0\0\0\0", 28);
    struct Case {
        const char *what;
        std::string stored;
        mode_t mode;
        std::vector<std::string> keys;
        std::string expected;
        mode_t expected_mode;
    };
    const Case cases[] = {
        {"Enter at once clears the archive bit", "0x20", 0644, {Enter}, "0x0", 0644},
        {"the same set writes nothing", binary, 0444, {Space, Up, Space, Enter}, binary, 0444},
        {"system and hidden", "0x20", 0644, {Down, Space, Down, Space, Enter}, "0x6", 0644},
        {"read-only takes every write bit", "0x20", 0664, {Space, Enter}, "0x1", 0444},
        {"clearing read-only gives the owner's back", binary, 0444, {Enter}, "0x0", 0644},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(dir.sub("alpha.txt").c_str(), 0644), 0);
        ASSERT_TRUE(set_dosattrib(dir.sub("alpha.txt"), c.stored));
        ASSERT_EQ(chmod(dir.sub("alpha.txt").c_str(), c.mode), 0);
        run(c.keys);
        EXPECT_EQ(dosattrib(dir.sub("alpha.txt")), c.expected);
        EXPECT_EQ(mode("alpha.txt"), c.expected_mode);
    }
}

TEST_F(AttributeSession, SambasRecordAloneGivesTheCurrentSet) {
    // A Samba binary version 5 record of archive alone: what a Samba client leaves when it
    // clears R of a file the program made read-only (the write bits stay clear).
    const std::string archive("0x20\0\0\x05\0\x05\0\0\0\x11\0\0\0\x20\0\0\0\0\0\0\0\0\0\0\0", 28);
    dir.write(".profile", "p");
    struct Case {
        const char *what;
        std::string file, stored; // stored "" for no record
        mode_t mode;
        std::vector<std::string> keys; // to the file's row
        std::string marks;             // Read Only, System, Hidden, Archive
    };
    const Case cases[] = {
        {"R cleared by a Samba client", "alpha.txt", archive, 0444, {}, "...x"},
        {"R in the record alone", "alpha.txt", "0x1", 0644, {}, "x..."},
        {"no record: the write bits", "alpha.txt", "", 0444, {}, "x..."},
        {"a dot name the record calls visible", ".profile", "0x0", 0644, {Down}, "...."},
        {"a dot name without a record", ".profile", "", 0644, {Down}, "..x."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.sub(c.file);
        removexattr(path.c_str(), DosAttrib);
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        if (!c.stored.empty()) {
            ASSERT_TRUE(set_dosattrib(path, c.stored));
        }
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        Script s;
        s.then(c.keys).choose(InformationMenu, FileAttributes);
        std::size_t box = s.at();
        SessionResult r = run_session(s.then({Esc, Esc, "x"}).keys);
        ASSERT_GT(r.screens.size(), box);
        std::string marks;
        for (int row = 9; row <= 12; ++row)
            marks += r.screens[box].text(26, row, 3) == CurrentMark ? 'x' : '.';
        EXPECT_EQ(marks, c.marks);
    }
}

// ramfs has no extended attributes: only the write bits and dot names count.
struct NoExtendedAttributes : UtilitySession {
    std::unique_ptr<PrivateMount> ram;
    void SetUp() override {
        REQUIRE_ROOT("mounts a ramfs");
        dir.mkdir("ram");
        ram = std::make_unique<PrivateMount>(dir.sub("ram"), "ramfs");
        if (!ram->mounted) GTEST_SKIP() << "cannot mount a ramfs here";
        dir.write("ram/plain.txt", "p");
        dir.write("ram/ro.txt", "r");
        dir.write("ram/.hidden", "h");
        ASSERT_EQ(chmod(dir.sub("ram/ro.txt").c_str(), 0444), 0);
        ASSERT_FALSE(set_dosattrib(dir.sub("ram/ro.txt"), "0x1"));
        ASSERT_EQ(errno, EOPNOTSUPP);
        ASSERT_EQ(chdir(dir.sub("ram").c_str()), 0);
    }
    void TearDown() override {
        if (chdir(dir.path.c_str()) != 0) ADD_FAILURE();
        ram.reset();
    }
};

TEST_F(NoExtendedAttributes, ReadOnlyIsAppliedAndTheRestIsReportedAsNotKept) {
    // The list: PLAIN.TXT, RO.TXT, then the mangled name of .hidden.
    const std::string NotKept = "4011 - Only Read Only Can be Set Here !";
    Script s;
    s.choose(InformationMenu, FileAttributes);
    s.then({Space, Down, Space, Enter}); // read-only and system
    std::size_t plain_told = s.at();
    s.then({Enter, Enter}); // the message, then the box again
    std::size_t plain_again = s.at();
    s.then({Esc, Esc, Esc, Down}).choose(InformationMenu, FileAttributes);
    std::size_t ro_box = s.at();
    s.then({Down, Down, Down, Space, Enter}); // archive alone: read-only goes
    std::size_t ro_told = s.at();
    s.then({Enter, Enter, Enter}); // the message; the empty set again writes nothing
    std::size_t ro_quiet = s.at();
    s.then({Esc, Esc, Down}).choose(InformationMenu, FileAttributes);
    std::size_t hidden_box = s.at();
    s.then({Enter, Esc, "x"}); // the empty set for a dot name: hidden cannot go
    std::size_t hidden_told = s.at() - 2;
    SessionResult r = run_session(s.keys, [&](std::size_t key, const ScreenSnapshot &) {
        if (key == plain_told) {
            EXPECT_EQ(mode("ram/plain.txt"), 0444u);
        }
        if (key == ro_told) {
            EXPECT_EQ(mode("ram/ro.txt"), 0644u);
        }
    });
    ASSERT_GT(r.screens.size(), hidden_told);
    EXPECT_EQ(message_on(r.screens[plain_told]), NotKept);
    EXPECT_EQ(r.screens[plain_again].text(26, 9, 3), CurrentMark);
    EXPECT_EQ(r.screens[plain_again].text(26, 10, 3), "   ");
    EXPECT_EQ(r.screens[ro_box].text(26, 9, 3), CurrentMark);
    EXPECT_EQ(message_on(r.screens[ro_told]), NotKept);
    EXPECT_EQ(message_on(r.screens[ro_quiet]), "");
    EXPECT_EQ(r.screens[hidden_box].text(26, 11, 3), CurrentMark);
    EXPECT_EQ(r.screens[hidden_box].text(26, 9, 3), "   ");
    EXPECT_EQ(message_on(r.screens[hidden_told]), NotKept);
    EXPECT_EQ(mode("ram/plain.txt"), 0444u);
    EXPECT_EQ(mode("ram/ro.txt"), 0644u);
    EXPECT_EQ(dosattrib(dir.sub("ram/ro.txt")), "none");
}

} // namespace
} // namespace tvx::test
