// The Print Notes and Change Setup String items in whole sessions: the report on disk, the jobs
// an `lp` stand-in receives, and what the user sees when the disk or the spooler fails.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/session_fixture.h"
#include "dialogs/critical_error.h"
#include "platform/fs/dosfs.h"
#include "print/notes_report.h"
#include "store/config_block.h"
#include "store/directory_state.h"
#include "support/fake_lp.h"
#include "support/host_faults.h"

namespace tvx::test {
namespace {

using namespace keys;

// From the editor: the menu bar, then the Print Notes pull-down on its first item.
const std::vector<std::string> PrintMenu = {Esc, "p"};

std::string header(const std::string &path) {
    return "\n\r\f  Page   1                     T A M R O V E X   \n\n\r  " + path +
           "\n\r\n\r  Sorted on :   Full Name \n\r\n\r";
}

std::string entries(const std::string &alpha_note = "") {
    auto one = [](const std::string &field, const std::string &note) {
        return "\n\r  " + field + " :  " + note + std::string(16 - note.size(), ' ');
    };
    return one("ALPHA   .TXT", alpha_note) + one("BETA    .DOC", "") + one("README      ", "");
}

// The DOS text mode of the disk file.
std::string dos_text(const std::string &s) {
    std::string out;
    for (char c : s)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

std::vector<std::string> files_in(const std::string &path) {
    std::vector<std::string> names;
    if (DIR *d = opendir(path.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

int critical_boxes(const SessionResult &r) {
    int n = 0;
    for (const ScreenSnapshot &s : r.screens)
        n += s.text(32, 9, 16) == " Critical Error ";
    return n;
}

int beeps_of(const SessionResult &r, int frequency) {
    return static_cast<int>(std::count(r.beeps.begin(), r.beeps.end(), frequency));
}

using PrintSession = ThreeFileSession;

TEST_F(PrintSession, ToDiskWritesTheReportInTextModeOverTheOldOne) {
    dir.write("TAMRO###.PRT", "an older, longer report ...............................");
    SessionResult r = run_session({"Hi", Esc, "p", Enter, Esc});
    EXPECT_EQ(r.status, 0);
    std::string report = dir.read("TAMRO###.PRT");
    EXPECT_EQ(report.substr(0, 4), "\r\n\r\f");
    // The old report is a file of the directory, listed like the others.
    const std::string listed_old = "\n\r  TAMRO###.PRT :  " + std::string(16, ' ');
    EXPECT_EQ(report, dos_text(header(Directory.CurrentPath) + entries("Hi") + listed_old + "\f"));
}

struct DiskFault {
    const char *name;
    int inject;     // errno of the failing write, 0 none
    bool read_only; // the old report is read-only
    std::vector<std::string> keys;
    int critical_boxes;
};

// clang-format off
const DiskFault DiskFaults[] = {
    {"FullDiskPartWay",      ENOSPC, false, {Esc, "p", Enter, "z", Esc},      0},
    {"WriteProtected",       EROFS,  false, {Esc, "p", Enter, "z", "z", Esc}, 1},
    {"ReadOnlyOldReport",    0,      true,  {Esc, "p", Enter, "z", Esc},      0},
};
// clang-format on

struct FailedDiskPrint : PrintSession, ::testing::WithParamInterface<DiskFault> {};

TEST_P(FailedDiskPrint, Shows3011AndLeavesTheOldReportWhole) {
    const DiskFault &c = GetParam();
    const std::string old = "the report of last week";
    dir.write("TAMRO###.PRT", old);
    if (c.read_only) {
        ASSERT_EQ(dos_set_attributes("TAMRO###.PRT", DosReadOnly), 0);
    }
    SessionResult r = run_session(c.keys, [&](std::size_t key, const ScreenSnapshot &) {
        if (key == 2 && c.inject) dos_inject_write_error(c.inject);
    });
    EXPECT_EQ(critical_boxes(r), c.critical_boxes);
    const ScreenSnapshot &error = r.screens[c.keys.size() - 2];
    EXPECT_EQ(error.text(20, 11, 37), "3011 - Error While Printing To Disk !");
    EXPECT_EQ(dir.read("TAMRO###.PRT"), old);
    // No half-written report beside it.
    EXPECT_EQ(files_in(dir.path),
              (std::vector<std::string>{"README", "TAMRO###.PRT", "alpha.txt", "beta.doc"}));
    // The 3011 box has told the user: no critical error is left for the next print to find.
    EXPECT_NE(CriticalErrorFlag, 'Y');
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedDiskPrint, ::testing::ValuesIn(DiskFaults),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PrintSession, TypedCodesFrameEachJobAndSetResetAlternates) {
    FakeLp lp;
    // Options, Change Setup String: On codes 27 and 300, the first Off code 18, Esc.
    std::vector<std::string> keys = {Esc, "o", Down, Enter, "2", "7", Enter, "3", "0", "0", Enter};
    for (int field = 2; field < 9; ++field)
        keys.push_back(Enter);
    for (const std::string &k : {std::string("1"), std::string("8"), Enter, Esc})
        keys.push_back(k);
    // Print Notes: to Lpt1, Selected Note, Set / Reset twice.
    for (const std::string &k :
         {std::string("p"), Down, Enter, Down, Enter, Down, Enter, Enter, Esc})
        keys.push_back(k);
    std::vector<int> codes;
    SessionResult r = run_session(keys, [&](std::size_t key, const ScreenSnapshot &) {
        if (key + 1 == keys.size()) codes.assign(Config->PrinterCodes, Config->PrinterCodes + 18);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(critical_boxes(r), 0);

    const std::string on = "\x1b\x2c", off = "\x12";
    const std::string head = header(Directory.CurrentPath);
    ASSERT_EQ(lp.jobs(), 4);
    for (int job = 1; job <= 4; ++job)
        EXPECT_EQ(lp.args(job), "-o\nraw\n") << job;
    EXPECT_EQ(lp.data(1), on + head + entries() + "\f" + off);
    // The selected note is the record under the list cursor, without a form feed. A report of
    // one page leaves the next selected note to begin a page of its own.
    EXPECT_EQ(lp.data(2), on + head + entries().substr(0, 36) + off);
    EXPECT_EQ(lp.data(3), on);
    EXPECT_EQ(lp.data(4), off);
    EXPECT_EQ(PrinterSetFlag, 0);
    std::vector<int> expected(18, 32);
    expected[0] = 27, expected[1] = 300, expected[9] = 18;
    EXPECT_EQ(codes, expected);
}

TEST_F(PrintSession, AllCodesBlankSendOnlyTheReportAndSetResetStartsNoJob) {
    FakeLp lp;
    SessionResult r = run_session({Esc, "p", Down, Enter, Down, Down, Enter, Enter, Esc});
    ASSERT_EQ(lp.jobs(), 1);
    EXPECT_EQ(lp.data(1), header(Directory.CurrentPath) + entries() + "\f");
    EXPECT_EQ(PrinterSetFlag, 0); // toggled twice
    EXPECT_EQ(critical_boxes(r), 0);
}

TEST_F(PrintSession, FailingSpoolerShowsNotReadyOnceAndTheNextPrintStartsClean) {
    // Every odd job fails, after lp has read it all.
    FakeLp lp(std::string(FakeLp::Records) +
              "; [ $((n % 2)) = 1 ] && { echo 'lp: Error - no default destination' >&2; exit 1; }"
              "; exit 0");
    // Lpt1 fails with one box and the abandon beep; Lpt1 again is whole. Set / Reset fails with
    // one box; Print Selected Note after it is whole.
    std::vector<std::string> keys = {Esc,  "p",   Down, Enter, "z",   Enter, Down,
                                     Down, Enter, "z",  Up,    Enter, Esc};
    SessionResult r = run_session(keys, [](std::size_t key, const ScreenSnapshot &) {
        if (key == 0) Config->PrinterCodes[0] = 27;
    });
    EXPECT_EQ(critical_boxes(r), 2);
    EXPECT_EQ(r.screens[4].text(20, 11, 34), "0002 - Drive / Printer Not Ready !");
    EXPECT_EQ(r.screens[9].text(20, 11, 34), "0002 - Drive / Printer Not Ready !");
    EXPECT_EQ(beeps_of(r, 600), 1);
    ASSERT_EQ(lp.jobs(), 4);
    const std::string on = "\x1b", head = header(Directory.CurrentPath);
    EXPECT_EQ(lp.data(2), on + head + entries() + "\f");
    EXPECT_EQ(lp.data(3), on);
    EXPECT_EQ(lp.data(4), on + head + entries().substr(0, 36));
}

TEST_F(PrintSession, NoSpoolerStopsTheOnCodesAtTheFirstByte) {
    TempDir empty; // a PATH without lp; it became the current directory: back to the listed one
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    const char *path = std::getenv("PATH");
    std::string old = path ? path : "";
    setenv("PATH", empty.path.c_str(), 1);
    // With an On code: one box, the print abandoned with the 600 Hz beep. With none: one box
    // for the whole report, not one a byte.
    SessionResult r = run_session({Esc, "p", Down, Enter, "z", Enter, "z", Esc},
                                  [](std::size_t key, const ScreenSnapshot &) {
                                      if (key == 0) Config->PrinterCodes[0] = 27;
                                      if (key == 5) Config->PrinterCodes[0] = 32;
                                  });
    setenv("PATH", old.c_str(), 1);
    EXPECT_EQ(critical_boxes(r), 2);
    EXPECT_EQ(r.screens[4].text(20, 11, 34), "0002 - Drive / Printer Not Ready !");
    // The second print, refused at its first byte, keeps the state of a print that stopped.
    EXPECT_EQ(beeps_of(r, 600), 2);
    EXPECT_EQ(PrinterSetFlag, 1);
}

// A job the spooler refused once it had it all keeps the page and setup state of a print that
// stopped after its On codes: the next Printer Set / Reset sends the Off codes, and the next
// selected note goes on under the one printed before, without a page header.
TEST_F(PrintSession, ARefusedJobKeepsTheStateOfAPrintThatStopped) {
    FakeLp lp(std::string(FakeLp::Records) + "; [ \"$n\" = 2 ] && exit 1; exit 0");
    // Selected Note; Lpt1 (refused: the box, a key); Set / Reset; Selected Note.
    const std::vector<std::string> keys = {Esc, "p",  Down, Down,  Enter, Up,    Enter,
                                           "z", Down, Down, Enter, Up,    Enter, Esc};
    SessionResult r = run_session(keys, [](std::size_t key, const ScreenSnapshot &) {
        if (key == 0) Config->PrinterCodes[0] = 27, Config->PrinterCodes[9] = 18;
    });
    EXPECT_EQ(critical_boxes(r), 1);
    EXPECT_EQ(r.screens[7].text(20, 11, 34), "0002 - Drive / Printer Not Ready !");
    EXPECT_EQ(beeps_of(r, 600), 1);
    ASSERT_EQ(lp.jobs(), 4);
    const std::string on = "\x1b", off = "\x12", head = header(Directory.CurrentPath);
    EXPECT_EQ(lp.data(1), on + head + entries().substr(0, 36) + off);
    EXPECT_EQ(lp.data(2), on + head + entries() + "\f" + off);
    EXPECT_EQ(lp.data(3), off);
    EXPECT_EQ(lp.data(4), on + entries().substr(0, 36) + off);
    EXPECT_EQ(PrinterSetFlag, 0);
}

} // namespace
} // namespace tvx::test
