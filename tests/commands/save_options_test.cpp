// Save Options, in whole sessions: where the typed path puts the options file, its bytes, and
// the failures that leave the old file as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/memory.h"
#include "platform/fs/dosfs.h"
#include "support/host_faults.h"
#include "support/session_files.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

using namespace keys;

const std::string Title = " Press Enter when Ready ";
const std::vector<std::string> OpenSaveOptions = {"o", Up, Enter};

struct SaveOptions : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        dir.write("alpha.txt", "a");
        dir.mkdir("util");
        dir.mkdir("util/options");
        dir.mkdir("Foo");
        dir.mkdir("foo");
        dir.mkdir("Long File Name"); // LO7JQ0~4 to DOS
        dir.mkdir("home");
    }
    // The editor's Esc, Save Options, the field's keys (Enter or Esc among them).
    std::vector<std::string> script(const std::vector<std::string> &field_keys) const {
        std::vector<std::string> s = {Esc};
        s.insert(s.end(), OpenSaveOptions.begin(), OpenSaveOptions.end());
        s.insert(s.end(), field_keys.begin(), field_keys.end());
        return s;
    }
    std::string default_path() const { return dir.path + "/TAMRO###.CFG"; }
};

struct Target {
    const char *name;
    bool retyped; // the field's text erased first
    // Then this typed ("" for nothing; a space ends the text at the first position), "{dir}"
    // for the directory.
    const char *typed;
    const char *end;     // Enter or Esc
    const char *written; // where the file is, relative to the directory
};

void PrintTo(const Target &t, std::ostream *os) {
    *os << t.name;
}

// clang-format off
const Target Targets[] = {
    {"AsShown",                   false, "",                 "\r",   "TAMRO###.CFG"},
    {"EscStillSaves",             false, "",                 "\x1b", "TAMRO###.CFG"},
    {"NothingLeft",               true,  " ",                "\r",   "TAMRO###.CFG"},
    {"TheNameAloneInOtherLetters", true, "tamro###.cfg",     "\r",   "TAMRO###.CFG"},
    {"ADirectory",                true,  "UTIL",             "\r",   "util/TAMRO###.CFG"},
    {"ADirectoryAndItsSeparator", true,  "util/",            "\r",   "util/TAMRO###.CFG"},
    {"AnotherNameIsOneMoreLevel", true,  "util\\options.txt", "\r",  "util/options/TAMRO###.CFG"},
    {"AnAbsolutePath",            true,  "{dir}/util",       "\r",   "util/TAMRO###.CFG"},
    {"TheLettersAsTyped",         true,  "foo",              "\r",   "foo/TAMRO###.CFG"},
    {"TheOtherLetters",           true,  "Foo\\tamro###.cfg", "\r",  "Foo/TAMRO###.CFG"},
    {"ADosName",                  true,  "lo7jq0~4",         "\r",   "Long File Name/TAMRO###.CFG"},
    {"TheHomeDirectory",          true,  "~",                "\r",   "home/TAMRO###.CFG"},
};
// clang-format on

struct SaveOptionsTo : SaveOptions, ::testing::WithParamInterface<Target> {};

TEST_P(SaveOptionsTo, WritesTheOptionsRecordWhereThePathSays) {
    const Target &t = GetParam();
    ScopedEnv home("HOME", dir.sub("home").c_str());
    std::string typed = t.typed;
    if (typed.starts_with("{dir}")) typed = dir.path + typed.substr(5);
    std::vector<std::string> keys;
    if (t.retyped) keys.push_back(erase(default_path().size()));
    if (!typed.empty()) keys.push_back(typed);
    keys.push_back(t.end);
    // Save Options again: the field shows where the options went.
    keys.insert(keys.end(), OpenSaveOptions.begin(), OpenSaveOptions.end());
    keys.push_back(Esc);
    SessionResult r = run_session(script(keys));

    const std::string written = dir.path + "/" + t.written;
    const ScreenSnapshot &prompt = r.screens[4];
    EXPECT_EQ(prompt.text(27, 5, 24), Title);
    EXPECT_EQ(prompt.text(8, 6, static_cast<int>(default_path().size())), default_path());
    EXPECT_EQ(prompt.cursor_column, 8 + static_cast<int>(default_path().size()));
    const ScreenSnapshot &again = r.screens[r.screens.size() - 1];
    EXPECT_EQ(again.text(8, 6, static_cast<int>(written.size()) + 1), written + " ");
    // 133 bytes: the new path zero-padded, the defaults (byte 64 is a zero now).
    EXPECT_EQ(dir.read(t.written), options_record(written, 1, 16));
    EXPECT_FALSE(shown(r, 20, 11, "1012"));
    if (std::string(t.written) != "TAMRO###.CFG") {
        EXPECT_FALSE(dir.exists("TAMRO###.CFG"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveOptionsTo, ::testing::ValuesIn(Targets),
                         [](const auto &info) { return std::string(info.param.name); });

// A path with no room left for its zero byte in the field is never cut (cut, it can name
// another directory): the bare name is offered and stored, and it means the listed directory,
// the one an options file is read from.
TEST_F(SaveOptions, ADefaultPathTooLongForTheFieldIsNeverCutIntoAnother) {
    // Cut to the 63 characters a default keeps, .../report-2024/TAMRO###.CFG is .../report.
    ASSERT_LT(dir.path.size(), 50u);
    const std::string parent(63 - dir.path.size() - std::string("//report").size(), 'p');
    dir.mkdir(parent);
    dir.mkdir(parent + "/report");
    dir.mkdir(parent + "/report-2024");
    dir.write(parent + "/report-2024/x.txt", "x");
    const std::string theirs = options_record(dir.sub(parent + "/report/TAMRO###.CFG"), 2, 16,
                                              {1, 14, 2, 15, 4, 3, 0, 7, 6, 11, 5, 12});
    dir.write(parent + "/report/TAMRO###.CFG", theirs);
    ASSERT_EQ(chdir(dir.sub(parent + "/report-2024").c_str()), 0);
    SessionResult r = run_session(script({Enter}));
    const ScreenSnapshot &prompt = r.screens[4];
    EXPECT_EQ(prompt.text(8, 6, 13), "TAMRO###.CFG ");
    EXPECT_EQ(prompt.cursor_column, 8 + 12);
    EXPECT_EQ(dir.read(parent + "/report/TAMRO###.CFG"), theirs);
    EXPECT_EQ(dir.read(parent + "/report-2024/TAMRO###.CFG"),
              options_record("TAMRO###.CFG", 1, 16));
}

// The stored path ends inside its field: one of 64 characters is stored with its zero byte, one
// of 65 would fill the field and is stored as the bare name. Started in that directory, Save
// Options offers what was stored and writes the same file again.
TEST_F(SaveOptions, TheStoredPathAlwaysEndsInsideItsField) {
    for (std::size_t length : {64u, 65u}) {
        SCOPED_TRACE(length);
        const std::string name(length - dir.path.size() - std::string("//TAMRO###.CFG").size(),
                               static_cast<char>('a' + length - 64));
        dir.mkdir(name);
        const std::string path = dir.sub(name) + "/TAMRO###.CFG";
        ASSERT_EQ(path.size(), length);
        const std::string stored = length < 65 ? path : "TAMRO###.CFG";
        run_session(script({erase(default_path().size()), dir.sub(name), Enter}));
        EXPECT_EQ(dir.read(name + "/TAMRO###.CFG"), options_record(stored, 1, 16));
        EXPECT_FALSE(dir.exists("TAMRO###.CFG"));

        ASSERT_EQ(chdir(dir.sub(name).c_str()), 0);
        dir.write(name + "/TAMRO###.CFG", options_record(stored, 3, 16));
        SessionResult again = run_session(script({Enter}));
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        EXPECT_EQ(again.screens[4].text(8, 6, static_cast<int>(stored.size()) + 1), stored + " ");
        EXPECT_EQ(dir.read(name + "/TAMRO###.CFG"), options_record(stored, 3, 16));
    }
}

struct Failure {
    const char *name;
    int injected_errno; // the write fails so, or 0
    bool read_only;     // the old file is read-only
    const char *typed;  // typed over the field, or nullptr to keep it
};

void PrintTo(const Failure &f, std::ostream *os) {
    *os << f.name;
}

const Failure Failures[] = {
    {"DiskFull", ENOSPC, false, nullptr},
    {"WriteError", EIO, false, nullptr},
    {"ReadOnlyOldFile", 0, true, nullptr},
    {"MissingDirectory", 0, false, "nosuch"},
};

struct SaveOptionsFails : SaveOptions, ::testing::WithParamInterface<Failure> {};

TEST_P(SaveOptionsFails, TheOldFileStaysByteForByteAnd1012IsShown) {
    const Failure &f = GetParam();
    // The old file, read at start-up: other colours, SortOrder 2.
    const std::string old =
        options_record(default_path(), 2, 16, {1, 14, 2, 15, 4, 3, 0, 7, 6, 11, 5, 12});
    dir.write("TAMRO###.CFG", old);
    if (f.read_only) {
        ASSERT_EQ(dos_set_attributes("TAMRO###.CFG", DosReadOnly), 0);
    }
    std::vector<std::string> keys;
    if (f.typed) keys = {erase(default_path().size()), f.typed};
    keys.push_back(Enter);
    const std::size_t enter = 4 + keys.size() - 1;
    // The message; a critical error (EIO) shows its own box first, else "z" is for the menu bar.
    keys.insert(keys.end(), {"z", "z", Home});
    SessionResult r = run_session(script(keys), [&](std::size_t key, const ScreenSnapshot &) {
        if (key == enter && f.injected_errno) dos_inject_write_error(f.injected_errno);
    });
    EXPECT_TRUE(shown(r, 20, 11, "1012 - Error While Saving Options !"));
    EXPECT_EQ(shown(r, 32, 9, " Critical Error "), f.injected_errno == EIO);
    EXPECT_NE(r.screens.back().text(27, 5, 24), Title);
    EXPECT_EQ(dir.read("TAMRO###.CFG"), old);
    EXPECT_FALSE(dir.exists("nosuch"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveOptionsFails, ::testing::ValuesIn(Failures),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SaveOptions, AColourTenIsStoredAsThirteenTen) {
    Colours colours = DefaultColours;
    colours[3] = 10; // BorderColor foreground
    std::string record = options_record(default_path(), 1, 16, colours);
    ASSERT_EQ(record[75], '\n');
    std::string on_disk = record.substr(0, 75) + "\r" + record.substr(75);
    dir.write("TAMRO###.CFG", on_disk);
    SessionResult r = run_session(script({Enter}));
    EXPECT_EQ(r.screens[0].attr(48, 0), attribute(0, 10)); // read back: the background
    EXPECT_EQ(dir.read("TAMRO###.CFG").size(), 134u);
    EXPECT_EQ(dir.read("TAMRO###.CFG"), on_disk);
}

TEST_F(SaveOptions, NoMemoryForThePromptSavesNothing) {
    SessionResult r =
        run_session({Esc, "o", Up, Enter, "z", Home}, [&](std::size_t key, const ScreenSnapshot &) {
            if (key == 3) mem_fail_after(0);
        });
    EXPECT_EQ(r.screens[4].text(20, 11, 33), "0020 - Not Enough Memory for this");
    EXPECT_FALSE(shown(r, 27, 5, Title));
    EXPECT_FALSE(dir.exists("TAMRO###.CFG"));
}

} // namespace
} // namespace tvx::test
