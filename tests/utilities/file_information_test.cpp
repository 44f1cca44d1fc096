// File Information (and F4 in the editor) and Disk Information, through whole sessions.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "platform/fs/dos_file_info.h"
#include "support/host_faults.h"
#include "support/real_component.h"
#include "support/screen_picture.h"
#include "utilities/utilities_fixture.h"

namespace tvx::test {
namespace {

using namespace keys;

// Checks the File Statistics and Disk Information boxes cell by cell against files whose size and
// time the tests set themselves. set_local_mtime and write_sparse prepare a file, a menu choice or
// F4 opens the box, and run_session returns the screens, picked by the indexes that s.at() gave
// while the script was built. For the volume label, LabelLinks makes a directory of links that the
// session is pointed to as its first key is read. A fatal assertion in a helper leaves only the
// helper, so a caller that must not go on has to ask HasFatalFailure().
void set_local_mtime(const std::string &path, int year, int month, int day, int hour, int minute,
                     int second) {
    struct tm tm {};
    // struct tm counts years from 1900 and months from 0: 2026 and 2 become 126 and 1.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime work out whether daylight saving time holds on that day; a fixed 0 would
    // shift summer times by an hour in zones that have it.
    tm.tm_isdst = -1;
    // The first entry is the access time, the second the modification time, both without a
    // fraction of a second.
    struct timespec times[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A file of that size that takes no room on the disk.
void write_sparse(const std::string &path, off_t size) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Growing the empty file leaves a hole without data blocks, so a small disk can hold terabytes
    // of it, up to the largest file its file system allows.
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

using FileInformationSession = UtilitySession;

TEST_F(FileInformationSession, FileStatisticsBoxWaitsForAKeyAndThePulldownStaysOpen) {
    dir.write("alpha.txt", "1234567");
    // DOS file times count seconds in steps of two, so 31 shows as 30 in the box.
    set_local_mtime(dir.sub("alpha.txt"), 2026, 2, 28, 9, 5, 31);
    Script s;
    s.choose(InformationMenu, FileInformation);
    // The index of the screen on which the next key will be read: box is the open box, box - 1 the
    // pull-down before the item ran.
    std::size_t box = s.at();
    s.then(Esc);
    std::size_t after = s.at();
    s.then(Enter); // the same item again
    std::size_t again = s.at();
    SessionResult r = run_session(s.then(Esc).keys);
    ASSERT_GT(r.screens.size(), again);
    // clang-format off
    EXPECT_TRUE(screen_shows(r.screens[box], {20, 5, 50, 14}, {
        "╔══════ File Statistics ══════╗",
        "║         ALPHA   .TXT        ║",
        "║                             ║",
        "║  File Size    : 7           ║",
        "║                             ║",
        "║  Last Updated : 02/28/26    ║",
        "║                             ║",
        "║  Update Time  : 09:05:30    ║",
        "║                             ║",
        "╚═════════════════════════════╝",
    }));
    // clang-format on
    // Esc closed the box, not the pull-down, whose item runs again with Enter.
    EXPECT_EQ(r.screens[after].cells, r.screens[box - 1].cells);
    EXPECT_EQ(footer_on(r.screens[after]), "Esc-Exit");
    EXPECT_EQ(r.screens[again].text(27, 5, 17), " File Statistics ");
}

TEST_F(FileInformationSession, DatesShowTheYearInTwoDigitsAndTimesInEvenSeconds) {
    struct Case {
        int year, month, day, hour, minute, second;
        const char *date, *time;
    };
    // Odd seconds drop to the even one below, 59 to 58 and 7 to 6, and 1999 and 2099 both show 99.
    // DOS dates begin in 1980, so an older file shows the first day of that year at midnight, its
    // own time of day lost as well.
    const Case cases[] = {
        {1999, 12, 31, 23, 59, 59, "12/31/99", "23:59:58"},
        {2003, 1, 5, 7, 4, 7, "01/05/03", "07:04:06"},
        {2026, 7, 14, 0, 0, 1, "07/14/26", "00:00:00"},
        {2099, 10, 1, 12, 30, 0, "10/01/99", "12:30:00"},
        {1975, 6, 1, 12, 0, 0, "01/01/80", "00:00:00"}, // before 1980
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        dir.write("f.txt", "x");
        set_local_mtime(dir.sub("f.txt"), c.year, c.month, c.day, c.hour, c.minute, c.second);
        // screens[0] is the list before F4 and screens[1] the box, on which "x" is read.
        SessionResult r = run_session({F4, "x"});
        ASSERT_GE(r.screens.size(), 2u);
        // Twelve cells are compared for a date of eight, so anything left standing behind it would
        // show.
        EXPECT_EQ(r.screens[1].text(38, 10, 12), c.date + std::string(12 - 8, ' '));
        EXPECT_EQ(r.screens[1].text(38, 12, 8), c.time);
    }
}

TEST_F(FileInformationSession, SizesShowWholeAtAnyLength) {
    struct Case {
        off_t size;
        const char *shown; // 11 cells from column 38
    };
    // off_t(5) makes the shift 64 bits wide, where a plain 5 << 30 would overflow int. Cut to 32
    // bits, the last size would show as 1073741824.
    const Case cases[] = {
        {0, "0          "},
        {12345678, "12345678   "},
        {123456789, "123456789  "},
        {off_t(5) << 30, "5368709120 "}, // beyond 32 bits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        write_sparse(dir.sub("big.dat"), c.size);
        SessionResult r = run_session({F4, "x"});
        ASSERT_GE(r.screens.size(), 2u);
        EXPECT_EQ(r.screens[1].text(38, 8, 11), c.shown);
    }
}

TEST_F(FileInformationSession, SizesTooWideForTheBoxShowInLargerUnitsInsideTheFrame) {
    struct Case {
        off_t size;
        const char *shown; // columns 38-49, the rest of the row inside the frame
    };
    // Twelve digits just fit. One byte more makes 13, so the size is divided by 1024 and shows as
    // 976562500 KB. The last one is still too wide at 17179869180 KB and is divided again, the
    // fraction dropped: 16777215.99 shows as 16777215 MB.
    const Case cases[] = {
        {999999999999, "999999999999"},
        {1000000000000, "976562500 KB"},
        {17592186040320, "16777215 MB "}, // the largest file ext4 takes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        write_sparse(dir.sub("big.dat"), c.size);
        // A file system may refuse such a size. The failure is already recorded then, and the box
        // would only be compared with a file of the wrong size.
        if (HasFatalFailure()) return;
        SessionResult r = run_session({F4, "x"});
        ASSERT_GE(r.screens.size(), 2u);
        // clang-format off
        EXPECT_TRUE(screen_shows(r.screens[1], {20, 7, 50, 9}, {
            "║                             ║",
            "║  File Size    : " + std::string(c.shown) + "║",
            "║                             ║",
        }));
        // clang-format on
    }
}

TEST_F(FileInformationSession, DiskFiguresTooWideForTheBoxShowInLargerUnitsInsideTheFrame) {
    // Seven files of 15 TB, sparse: the listed files hold 105 TB.
    for (int i = 0; i < 7; ++i) {
        // Each file stays below the ext4 limit, so it takes several to pass the 14 cells.
        // 105000000000000 bytes and 102539062500 KB are both too wide; the second division by 1024
        // gives 100135803 MB.
        write_sparse(dir.sub("part" + std::to_string(i) + ".dat"), 15000000000000);
        if (HasFatalFailure()) return;
    }
    Script s;
    s.choose(InformationMenu, DiskInformation);
    std::size_t box = s.at();
    SessionResult r = run_session(s.then("x").keys);
    ASSERT_GT(r.screens.size(), box);
    // Drive Size and Free Space depend on the machine, so their text is copied from the screen
    // itself: those two rows check the label and the frame, and only Dir. Size is checked as a
    // figure.
    const ScreenSnapshot &b = r.screens[box];
    // clang-format off
    EXPECT_TRUE(screen_shows(b, {20, 9, 50, 11}, {
        "║  Drive Size : " + b.text(36, 9, 14) + "║",
        "║  Dir. Size  : 100135803 MB  ║",
        "║  Free Space : " + b.text(36, 11, 14) + "║",
    }));
    // clang-format on
}

TEST_F(FileInformationSession, F4InTheEditorShowsTheCurrentFileAndPutsTheListBack) {
    dir.write("alpha.txt", "a");
    dir.write("beta.doc", "bb");
    // Esc closes the box and leaves the editor where it was: "n" is typed into the note.
    SessionResult r = run_session({Down, F4, Esc, "n", "x"});
    // The screens by keys read: 1 is the list after Down, 2 the box, 3 the list after Esc, 4 the
    // note after "n".
    ASSERT_GE(r.screens.size(), 5u);
    EXPECT_EQ(r.screens[2].text(30, 6, 12), "BETA    .DOC");
    EXPECT_EQ(r.screens[2].text(38, 8, 8), "2       ");
    EXPECT_EQ(r.screens[3].cells, r.screens[1].cells);
    EXPECT_EQ(r.screens[4].text(17, 4, 2), "n ");
    EXPECT_EQ(footer_on(r.screens[4]), "Esc-Exit"); // the editor's label after typing
}

TEST_F(FileInformationSession, NothingShowsForADeletedRecordOrAFileRemovedMeanwhile) {
    dir.write("alpha.txt", "a");
    dir.write("beta.doc", "bb");
    Script s;
    s.choose(UtilitiesMenu, DeleteItem).then("y").then(Esc); // back to the editor
    std::size_t before = s.at();
    s.then(F4);
    std::size_t deleted = s.at();
    s.then(Down);
    std::size_t removed = s.at();
    s.then(F4);
    std::size_t after_removed = s.at();
    s.then("n");
    SessionResult r = run_session(s.keys, [&](std::size_t key, const ScreenSnapshot &) {
        // removed is the index of the second F4, so beta.doc goes after the list was loaded and
        // just before its data is asked for, while its row still names it.
        if (key == removed) unlink(dir.sub("beta.doc").c_str());
    });
    ASSERT_GT(r.screens.size(), after_removed);
    EXPECT_EQ(r.screens[before].text(2, 3, 12), "< Deleted > ");
    EXPECT_EQ(r.screens[deleted].cells, r.screens[before].cells);
    EXPECT_EQ(r.screens[after_removed].cells, r.screens[removed].cells);
}

// A directory of label links as udev makes them, the link of the label leading to a device
// node of the file system that holds the listed directory.
struct LabelLinks {
    std::string path;
    // Stays false when a step fails, such as mknod without the right to make device nodes; the
    // tests then skip.
    bool made = false;
    LabelLinks(const TempDir &dir, const std::string &label) : path(dir.sub("by-label")) {
        struct stat here {};
        if (stat(dir.path.c_str(), &here) != 0) return;
        dir.mkdir("by-label");
        dir.mkdir("dev");
        std::string node = dir.sub("dev/disk0");
        // The node's own device number is that of the file system, so st_rdev seen through the
        // label link equals st_dev of the directory. That equality is what ties the label to the
        // directory.
        if (mknod(node.c_str(), S_IFBLK | 0600, here.st_dev) != 0) return;
        symlink("../dev/other", (path + "/OTHER").c_str()); // broken: skipped
        made = symlink(node.c_str(), (path + "/" + label).c_str()) == 0;
    }
};

TEST_F(FileInformationSession, DiskInformationShowsLabelDriveAndTheFiguresIn64Bits) {
    REQUIRE_ROOT("makes a device node");
    dir.write("alpha.txt", "a");
    write_sparse(dir.sub("big.dat"), off_t(3) << 30); // the listed files pass 2 GiB
    // udev writes a blank in a label as \x20, here with the backslash doubled for C++; the box has
    // to show the blank again.
    LabelLinks links(dir, "TAMRO\\x20DISK");
    if (!links.made) GTEST_SKIP() << "no device nodes here";
    Script s;
    s.choose(InformationMenu, DiskInformation);
    std::size_t box = s.at();
    s.then(Esc);
    std::size_t after = s.at();
    s.then(Esc);
    struct statvfs vfs {};
    ASSERT_EQ(statvfs(dir.path.c_str(), &vfs), 0);
    SessionResult r = run_session(s.keys, [&](std::size_t key, const ScreenSnapshot &) {
        if (key == 0) dos_use_label_directory(links.path);
    });
    ASSERT_GT(r.screens.size(), after);
    const ScreenSnapshot &b = r.screens[box];
    // f_blocks counts in units of f_frsize, and the cast keeps the product in 64 bits.
    std::string size = std::to_string(static_cast<unsigned long long>(vfs.f_blocks) * vfs.f_frsize);
    // 3221225472 bytes of big.dat and the one byte of alpha.txt. The directories by-label and dev,
    // which LabelLinks makes beside them, add nothing.
    std::string directory = std::to_string((3ull << 30) + 1);
    // clang-format off
    EXPECT_TRUE(screen_shows(b, {20, 5, 50, 14}, {
        "╔══════ Disk Information ═════╗",
        "║                             ║",
        "║  Volume ID  : TAMRO DISK    ║",
        "║  Drive      : C             ║",
        "║  Drive Size : " + size + std::string(14 - size.size(), ' ') + "║",
        "║  Dir. Size  : " + directory + std::string(14 - directory.size(), ' ') + "║",
        "║  Free Space : " + b.text(36, 11, 14) + "║",
        "║                             ║",
        "║                             ║",
        "╚═════════════════════════════╝",
    }));
    // clang-format on
    unsigned long long free_shown = std::stoull(b.text(36, 11, 14));
    // Free space can change between the box and statvfs, so a gap below 1 GiB passes. The smaller
    // figure is taken from the larger because an unsigned difference would wrap below zero.
    unsigned long long free_now = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
    EXPECT_LT(free_shown > free_now ? free_shown - free_now : free_now - free_shown, 1ull << 30);
    EXPECT_EQ(footer_on(r.screens[after]), "Esc-Exit");
}

TEST_F(FileInformationSession, VolumeLabelIsCutToElevenCharactersAndBlankWithoutALink) {
    REQUIRE_ROOT("makes a device node");
    dir.write("alpha.txt", "a");
    struct Case {
        const char *link; // "" for no link
        const char *shown;
    };
    // A short label ends in the tenth cell, so DATA has six blanks before it and one after. One of
    // eleven characters fills the field, and the rest of a longer one is dropped.
    const Case cases[] = {
        {"", "           "},
        {"DATA", "      DATA "},
        {"LONGERLABEL", "LONGERLABEL"},
        {"a_very_long_label", "a_very_long"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        // A new parent for each round keeps out the links of earlier cases, and it outlives the
        // block below, so the links still exist when the session reads them. The node takes its
        // device number from here, so this directory has to be on the same file system as dir for
        // the label to match.
        TempDir links_parent;
        std::string links = dir.path;
        if (*c.link) {
            LabelLinks made(links_parent, c.link);
            if (!made.made) GTEST_SKIP() << "no device nodes here";
            links = made.path;
        }
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        Script s;
        s.choose(InformationMenu, DiskInformation);
        std::size_t box = s.at();
        SessionResult r =
            run_session(s.then("x").keys, [&](std::size_t key, const ScreenSnapshot &) {
                if (key == 0) dos_use_label_directory(links);
            });
        ASSERT_GT(r.screens.size(), box);
        EXPECT_EQ(r.screens[box].text(36, 7, 11), c.shown);
    }
}

} // namespace
} // namespace tvx::test
