// The report's bytes, whole, for the table shapes that decide its layout: note lengths around the
// 62-byte line, page breaks, name fields with zero bytes, deleted records, the sort texts.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/text_mode.h"
#include "platform/fs/dos_handles.h"
#include "print/notes_report.h"
#include "store/config_block.h"
#include "store/config_file.h"
#include "store/directory_state.h"
#include "store/file_table.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

const std::string Path = "/srv/notes";

std::string header(int page, const std::string &sorted = "  Full Name ") {
    std::string number = std::to_string(page);
    number.insert(0, 3 - number.size(), ' ');
    return "\n\r\f  Page " + number + "                     T A M R O V E X   \n" + "\n\r  " +
           Path + "\n\r\n\r  Sorted on : " + sorted + "\n\r\n\r";
}

std::string entry(const std::string &field, const std::string &printed_note) {
    return "\n\r  " + field + " :  " + printed_note;
}

// Before the 63rd, 125th ... note byte.
const std::string More = "\n\r               \xAF  ";

// A note whose bytes differ along its length, so a misplaced break shows.
std::string pattern(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('A' + i % 26);
    return s;
}

// The note of pattern(n) as printed: 62 bytes a line.
std::string pattern_printed(int n) {
    std::string p = pattern(n), out;
    for (int i = 0; i < n; i += 62)
        out += (i ? More : "") + p.substr(i, 62);
    return out;
}

std::vector<TableEntry> many(int count, int note_size) {
    std::vector<TableEntry> v;
    for (int i = 0; i < count; ++i)
        v.push_back({"F" + std::to_string(i) + ".TXT", pattern(note_size)});
    return v;
}

std::string field_of(int i) {
    std::string base = "F" + std::to_string(i);
    return base + std::string(8 - base.size(), ' ') + ".TXT";
}

// The report of many(count, note_size): per_page entries on each page.
std::string many_printed(int count, int note_size, int per_page) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i % per_page == 0) out += header(i / per_page + 1);
        out += entry(field_of(i), pattern_printed(note_size));
    }
    return out + "\f";
}

struct ReportCase {
    const char *name;
    int note_size;
    std::vector<TableEntry> entries;
    int sort_order;
    std::string expected;
};

// clang-format off
const ReportCase Cases[] = {
    {"EmptyTable", 16, {}, 1, header(1) + "\f"},
    {"NoteSize62OneLine", 62, {{"ALPHA.TXT", pattern(62)}}, 1,
     header(1) + entry("ALPHA   .TXT", pattern(62)) + "\f"},
    {"NoteSize63ContinuesTheLastByte", 63, {{"ALPHA.TXT", pattern(63)}}, 1,
     header(1) + entry("ALPHA   .TXT", pattern(62) + More + "K") + "\f"},
    {"NoteSize124TwoLines", 124, {{"ALPHA.TXT", pattern(124)}}, 1,
     header(1) + entry("ALPHA   .TXT", pattern(62) + More + pattern(124).substr(62)) + "\f"},
    // 124 counts 3 lines: entries at 4, 7 ... 49, so the 17th begins page 2.
    {"NoteSize124Counts3Lines", 124, many(17, 124), 1, many_printed(17, 124, 16)},
    // 255: 62, 62, 62, 62 and 7 bytes, 5 lines, 10 entries a page.
    {"NoteSize255FiveLines", 255, many(11, 255), 1, many_printed(11, 255, 10)},
    {"FortyEightEntries", 16, many(48, 16), 1, many_printed(48, 16, 47)},
    {"ZeroBytesOfTheNameFieldAsSpaces", 4, {{"README", "rd"}, {"A.B", ""}}, 1,
     header(1) + entry("README      ", "rd  ") + entry("A       .B  ", "    ") + "\f"},
    {"DeletedRecordPrintedLikeAnyOther", 4, {{DeletedNameField, "gone"}}, 1,
     header(1) + entry("< Deleted > ", "gone") + "\f"},
    {"Unsorted", 1, {}, 0, header(1, "  UNSORTED  ") + "\f"},
    {"NameOnly", 1, {}, 2, header(1, "  Name Only ") + "\f"},
    {"Extension", 1, {}, 3, header(1, "  Extension ") + "\f"},
    {"OtherOrderSortsAndPrintsAsFullName", 1, {}, 7, header(1, "  Full Name ") + "\f"},
};
// clang-format on

struct Report : ::testing::Test {
    void SetUp() override {
        fresh_program();
        ASSERT_EQ(default_config(), ConfigResult::Done);
        Directory.CurrentPath = Path;
    }
};

struct WholeReport : Report, ::testing::WithParamInterface<ReportCase> {};

TEST_P(WholeReport, Bytes) {
    const ReportCase &c = GetParam();
    make_file_table(c.entries, c.note_size);
    Config->SortOrder = static_cast<std::int16_t>(c.sort_order);
    std::string out;
    print_report(out, 0, ReportMode::WholeTable);
    EXPECT_EQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeReport, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Report, PathInTheCodePageOfTheReportWithoutControlCharacters) {
    // A directory name with an escape sequence, a form feed and a letter beyond ASCII.
    Directory.CurrentPath = "/srv/\x1b(s3B\f/caf\xc3\xa9";
    make_file_table({}, 16);
    std::string out;
    print_report(out, 0, ReportMode::WholeTable);
    EXPECT_NE(out.find("\n\r  /srv/?(s3B?/caf\x82\n\r"), std::string::npos) << out;
}

TEST_F(Report, SelectedNotesContinueThePageAndBeginANewOneAfterLine50) {
    make_file_table(many(1, 16), 16);
    const std::string one = entry(field_of(0), pattern(16));
    std::string out;
    print_report(out, 0, ReportMode::Selected);
    EXPECT_EQ(out, header(1) + one);
    EXPECT_EQ(Printing.SelectionLine, 5);
    for (int line = 5; line <= 50; ++line) {
        out.clear();
        print_report(out, 0, ReportMode::Selected);
        EXPECT_EQ(out, one) << line;
    }
    // Line 51: the next selected note is headed page 1 again.
    out.clear();
    print_report(out, 0, ReportMode::Selected);
    EXPECT_EQ(out, header(1) + one);
}

TEST_F(Report, AWholeReportDecidesWhetherTheNextSelectedNoteIsHeaded) {
    std::string out;
    make_file_table(many(47, 16), 16); // one page
    print_report(out, 0, ReportMode::WholeTable);
    EXPECT_EQ(Printing.SelectionLine, 99);
    out.clear();
    print_report(out, 3, ReportMode::Selected);
    EXPECT_EQ(out, header(1) + entry(field_of(3), pattern(16)));

    make_file_table(many(48, 16), 16); // two pages
    print_report(out, 0, ReportMode::WholeTable);
    EXPECT_EQ(Printing.SelectionLine, 4);
    out.clear();
    print_report(out, 47, ReportMode::Selected);
    EXPECT_EQ(out, entry(field_of(47), pattern(16)));
}

TEST_F(Report, SelectedNoteOfAnEmptyTableIsAHeaderAtMost) {
    make_file_table({}, 16);
    std::string out;
    print_report(out, -1, ReportMode::Selected);
    EXPECT_EQ(out, header(1));
    out.clear();
    print_report(out, -1, ReportMode::Selected);
    EXPECT_EQ(out, "");
}

TEST_F(Report, AReportToDiskSaysWhyItWasNotWrittenAndPrintsNothing) {
    TempDir dir;
    Directory.CurrentPath = Path; // the header's path, whatever the directory written to
    dir.write("TAMRO###.PRT", "the old report");
    make_file_table(many(48, 16), 16); // two pages: a whole report would move SelectionLine on
    Printing.SelectionLine = 20;
    dos_inject_write_error(ENOSPC);
    DiskPrintResult r = print_notes_to_disk();
    EXPECT_EQ(r.result, DiskPrint::NotWritten);
    EXPECT_EQ(r.cause, ENOSPC);
    EXPECT_EQ(Printing.SelectionLine, 20);
    EXPECT_EQ(dir.read("TAMRO###.PRT"), "the old report");

    r = print_notes_to_disk();
    EXPECT_EQ(r.result, DiskPrint::Written);
    EXPECT_EQ(r.cause, 0);
    EXPECT_EQ(Printing.SelectionLine, 4);
    EXPECT_EQ(dir.read("TAMRO###.PRT"), text_encode(many_printed(48, 16, 47)));
}

} // namespace
} // namespace tvx::test
