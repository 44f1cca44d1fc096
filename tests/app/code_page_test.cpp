// The notes' code page, page by page: a text of that country typed (UTF-8 to the page's bytes)
// and shown again, a character the page lacks refused, its letters folded, a database written
// by hand in that page read back and written by --note, found by --find in the other letter
// case, the report's bytes; the setting's precedence and its errors; and one full-screen run
// per page in tmux typing the text into a note.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/code_page.h"
#include "platform/base/cp437.h"
#include "platform/terminal/keyboard.h"
#include "print/notes_report.h"
#include "store/config_file.h"
#include "store/directory_state.h"
#include "support/decode_keys.h"
#include "support/real_component.h"
#include "support/session_files.h"
#include "support/test_support.h"
#include "support/tmux.h"

namespace tvx::test {
namespace {

struct PageCase {
    int page;
    const char *text;  // a note of that country, UTF-8
    std::string bytes; // the text as a DOS program of that country stored it
    const char *lacking;
    const char *lower, *upper; // a letter of the page and its capital (both UTF-8)
    std::uint8_t lower_byte, upper_byte;
};

// The bytes are the pages' own (IBM's tables), written out here, not taken from iconv.
const PageCase Pages[] = {
    {437, "Café über",
     "Caf\x82 \x81"
     "ber",
     "ł", "é", "É", 0x82, 0x90},
    {737, "Καλημέρα", "\x89\x98\xa2\x9e\xa3\xe2\xa8\x98", "ж", "λ", "Λ", 0xa2, 0x8a},
    {775, "Ąžuolas šaltas",
     "\xb5\xd8uolas \xd5"
     "altas",
     "ж", "ž", "Ž", 0xd8, 0xcf},
    {850, "Ærøskøbing",
     "\x92r\x9bsk\x9b"
     "bing",
     "€", "ø", "Ø", 0x9b, 0x9d},
    {852, "Zażółć gęślą jaźń", "Za\xbe\xa2\x88\x86 g\xa9\x98l\xa5 ja\xab\xe4", "€", "ł", "Ł", 0x88,
     0x9d},
    {855, "Шумим", "\xf6\xe7\xd2\xb7\xd2", "ł", "ж", "Ж", 0xe9, 0xea},
    {857, "Ağaç ığdır",
     "A\xa7"
     "a\x87 \x8d\xa7"
     "d\x8dr",
     "€", "ş", "Ş", 0x9f, 0x9e},
    {858, "€ 5 Größe",
     "\xd5 5 Gr\x94\xe1"
     "e",
     "ł", "ö", "Ö", 0x94, 0x99},
    {860, "Açúcar não",
     "A\x87\xa3"
     "car n\x84o",
     "ł", "ã", "Ã", 0x84, 0x8e},
    {861, "Þórður", "\x8d\xa2r\x8cur", "ł", "ð", "Ð", 0x8c, 0x8b},
    {862, "שלום", "\x99\x8c\x85\x8d", "ł", "ש", "ש", 0x99, 0x99},
    {863, "Québec élève",
     "Qu\x82"
     "bec \x82l\x8a"
     "ve",
     "ł", "è", "È", 0x8a, 0x91},
    {865, "Ørsted æøå", "\x9drsted \x91\x9b\x86", "ł", "å", "Å", 0x86, 0x8f},
    {866, "Привет мир", "\x8f\xe0\xa8\xa2\xa5\xe2 \xac\xa8\xe0", "ł", "ж", "Ж", 0xa6, 0x86},
};

void PrintTo(const PageCase &c, std::ostream *os) {
    *os << "code page " << c.page << ": " << c.text;
}

std::string page_name(const ::testing::TestParamInfo<PageCase> &info) {
    return "Cp" + std::to_string(info.param.page);
}

// The text's upper case, letter by letter as the page folds it (for --find).
std::string upper_text(const PageCase &c) {
    std::string out;
    for (unsigned char b : c.bytes)
        out += page_utf8(page_upper(b));
    return out;
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

// The binary in dir with the environment given (a prefix of VAR=value words), by sh.
// HOME is dir/home; XDG_CONFIG_HOME dir/config, or unset without xdg.
Outcome run(const TempDir &dir, const std::string &env, const std::string &args, bool xdg = true) {
    Outcome r;
    const std::string err = dir.sub("err.txt");
    const std::string config =
        xdg ? "XDG_CONFIG_HOME=" + shell_quote(dir.sub("config")) : "-u XDG_CONFIG_HOME";
    const std::string command = "cd " + shell_quote(dir.path) + " && env -u TAMROVEX_CODEPAGE " +
                                config + " HOME=" + shell_quote(dir.sub("home")) + " " + env + " " +
                                shell_quote(tamrovex_binary()) + " " + args + " 2>" +
                                shell_quote(err) + " </dev/null";
    FILE *p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = dir.read("err.txt");
    return r;
}

struct CodePage : ::testing::TestWithParam<PageCase> {
    void SetUp() override {
        fresh_program();
        ASSERT_TRUE(set_code_page(GetParam().page));
        ASSERT_EQ(code_page(), GetParam().page);
    }
    void TearDown() override { code_page_reset(); }
};

TEST_P(CodePage, TypedTextIsThePagesBytesAndShowsAsTyped) {
    const PageCase &c = GetParam();
    std::string typed;
    for (std::uint16_t word : decode_keys(c.text)) {
        ASSERT_NE(word, KeyRefused) << c.text;
        typed += static_cast<char>(word & 0xFF);
    }
    EXPECT_EQ(typed, c.bytes);
    std::string shown;
    for (unsigned char b : c.bytes)
        shown += page_utf8(b);
    EXPECT_EQ(shown, c.text);
    EXPECT_EQ(host_to_page(c.text), c.bytes);
    // A character the page lacks is refused, as any other refused key.
    EXPECT_EQ(decode_keys(c.lacking), std::vector<std::uint16_t>{KeyRefused});
    EXPECT_EQ(host_to_page(c.lacking), "?");
    // The control codes show the PC's glyphs in every page, and come back from them.
    EXPECT_STREQ(page_utf8(0x10), "►");
    EXPECT_EQ(unicode_to_page(U'►'), 0x10);
}

TEST_P(CodePage, LettersFoldToTheirCapitals) {
    const PageCase &c = GetParam();
    EXPECT_EQ(host_to_page(c.lower), std::string(1, static_cast<char>(c.lower_byte)));
    EXPECT_EQ(host_to_page(c.upper), std::string(1, static_cast<char>(c.upper_byte)));
    EXPECT_EQ(page_upper(c.lower_byte), c.upper_byte);
    EXPECT_EQ(page_upper(c.upper_byte), c.upper_byte);
    EXPECT_EQ(page_upper(std::uint8_t{'q'}), 'Q');
    EXPECT_EQ(page_upper(std::uint8_t{0x10}), 0x10); // not a letter
}

TEST_P(CodePage, TheReportHoldsThePagesBytes) {
    const PageCase &c = GetParam();
    ASSERT_EQ(default_config(), ConfigResult::Done);
    Directory.CurrentPath = std::string("/srv/") + c.text;
    make_file_table({{"A.TXT", c.bytes}}, 40);
    std::string out;
    print_report(out, 0, ReportMode::WholeTable);
    EXPECT_NE(out.find("\n\r  /srv/" + c.bytes + "\n\r"), std::string::npos) << out;
    EXPECT_NE(out.find("\n\r  A       .TXT :  " + c.bytes), std::string::npos) << out;
}

TEST_P(CodePage, ADatabaseOfThePageIsReadWrittenAndSearched) {
    const PageCase &c = GetParam();
    TempDir dir;
    dir.write("a.txt", "a");
    dir.write("b.txt", "b");
    const std::string a = "A       .TXT", b = "B       .TXT";
    dir.write("TAMRO###.DB", db_header(40, 1) + note_record(a, c.bytes, 40));
    const std::string page = "--codepage " + std::to_string(c.page);
    Outcome listed = run(dir, "", page + " --list");
    EXPECT_EQ(listed.out, std::string("a.txt\t") + c.text + "\n") << listed.err;
    EXPECT_EQ(listed.status, 0);
    Outcome noted = run(dir, "TAMROVEX_CODEPAGE=" + std::to_string(c.page),
                        "--note b.txt " + shell_quote(c.text));
    EXPECT_EQ(noted.status, 0) << noted.err;
    EXPECT_NE(dir.read("TAMRO###.DB").find(note_record(b, c.bytes, 40)), std::string::npos);
    // In the other letter case: both notes.
    Outcome found = run(dir, "", page + " --find " + shell_quote(upper_text(c)));
    EXPECT_EQ(found.out, std::string("a.txt\t") + c.text + "\nb.txt\t" + c.text + "\n")
        << found.err;
    EXPECT_EQ(found.status, 0);
    // A character the page lacks, typed on the command line, is refused and found nowhere.
    Outcome refused = run(dir, "", page + " --note b.txt " + shell_quote(c.lacking));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(dir.read("TAMRO###.DB").find(note_record(b, c.bytes, 40)), std::string::npos);
    EXPECT_EQ(run(dir, "", page + " --find " + shell_quote(c.lacking)).status, 1);
}

// descript.ion in the OEM code page (not UTF-8) is read and written in the notes' page.
TEST_P(CodePage, TheDescriptIonOfThePage) {
    const PageCase &c = GetParam();
    // Within the default note size (16).
    const std::string bytes = c.bytes.substr(0, 12);
    std::string text;
    for (unsigned char b : bytes)
        text += page_utf8(b);
    TempDir dir;
    dir.write("a.txt", "a");
    dir.write("b.txt", "b");
    dir.write("descript.ion", "b.txt " + bytes + "\r\n");
    const std::string page = "--codepage " + std::to_string(c.page);
    Outcome taken = run(dir, "", page + " --import-descript");
    EXPECT_EQ(taken.status, 0) << taken.err;
    EXPECT_NE(dir.read("TAMRO###.DB").find("B       .TXT" + std::string(1, '\0') + bytes),
              std::string::npos);
    EXPECT_EQ(run(dir, "", page + " --note a.txt " + shell_quote(text)).status, 0);
    Outcome given = run(dir, "", page + " --export-descript");
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_NE(dir.read("descript.ion").find("a.txt " + bytes + "\r\n"), std::string::npos)
        << dir.read("descript.ion");
}

INSTANTIATE_TEST_SUITE_P(Pages, CodePage, ::testing::ValuesIn(Pages), page_name);

TEST(CodePage852, AWordOfTheNoteIsFoundInEitherCase) {
    TempDir dir;
    dir.mkdir("config");
    dir.mkdir("config/tamrovex");
    dir.write("config/tamrovex/config", "codepage = 852\n");
    dir.write("a.txt", "a");
    dir.write("TAMRO###.DB", db_header(40, 1) + note_record("A       .TXT", Pages[4].bytes, 40));
    for (const char *word : {"gęślą", "GĘŚLĄ", "Jaźń"}) {
        Outcome found = run(dir, "", std::string("--find ") + word);
        EXPECT_EQ(found.out, "a.txt\tZażółć gęślą jaźń\n") << word << ": " << found.err;
        EXPECT_EQ(found.status, 0) << word;
    }
    // Read in 437, the same bytes are other letters.
    EXPECT_EQ(run(dir, "TAMROVEX_CODEPAGE=437", "--find gęślą").status, 1);
}

TEST(CodePageTables, Page437FromTheCLibraryIsThePcsOwn) {
    fresh_program();
    ASSERT_EQ(code_page(), 437);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(page_to_unicode(static_cast<std::uint8_t>(b)),
                  cp437_to_unicode(static_cast<std::uint8_t>(b)))
            << b;
    // Unknown pages change nothing.
    EXPECT_FALSE(set_code_page(1252));
    EXPECT_FALSE(set_code_page(0));
    EXPECT_EQ(code_page(), 437);
}

TEST(CodePageTables, BytesAPageLeavesUndefinedShowAsTheReplacementCharacter) {
    fresh_program();
    ASSERT_TRUE(set_code_page(857)); // 857 has no character at D5h
    EXPECT_EQ(page_to_unicode(0xD5), U'\uFFFD');
    EXPECT_EQ(unicode_to_page(U'\uFFFD'), -1);
    code_page_reset();
}

// --version says the page in use and where it was chosen.
struct Precedence {
    const char *name;
    const char *file; // the config file's text, nullptr for none
    bool under_home;  // the file in ~/.config, XDG_CONFIG_HOME unset
    const char *env;  // TAMROVEX_CODEPAGE, nullptr for none
    const char *option;
    int status;
    const char *out_page; // the second line of --version's output
    const char *err_part;
};

const Precedence PrecedenceCases[] = {
    {"Default", nullptr, false, nullptr, nullptr, 0, "437 (the default)", ""},
    {"File", "# mine\ncodepage = 852\n", false, nullptr, nullptr, 0, "852 (CONFIG)", ""},
    {"FileUnderHome", "codepage=866\n", true, nullptr, nullptr, 0, "866 (CONFIG)", ""},
    {"OtherKeysOfTheFileAlone", "colour = red\n", false, nullptr, nullptr, 0, "437 (the default)",
     ""},
    {"EnvironmentOverFile", "codepage = 852\n", false, "866", nullptr, 0, "866 (TAMROVEX_CODEPAGE)",
     ""},
    {"OptionOverBoth", "codepage = 852\n", false, "866", "737", 0, "737 (--codepage)", ""},
    {"OptionOverABadEnvironment", nullptr, false, "klingon", "cp858", 0, "858 (--codepage)", ""},
    {"BadFile", "codepage = 1252\n", false, nullptr, nullptr, 2, nullptr,
     "tamrovex: unknown code page '1252' (CONFIG); the pages are 437, 737, 775, 850, 852, 855, "
     "857, 858, 860, 861, 862, 863, 865, 866\n"},
    {"BadEnvironment", "codepage = 852\n", false, "klingon", nullptr, 2, nullptr,
     "tamrovex: unknown code page 'klingon' (TAMROVEX_CODEPAGE); the pages are 437,"},
    {"BadOption", nullptr, false, nullptr, "8520", 2, nullptr,
     "tamrovex: unknown code page '8520' (--codepage); the pages are 437,"},
};

struct CodePageSettingCase : ::testing::TestWithParam<Precedence> {};

TEST_P(CodePageSettingCase, Version) {
    const Precedence &c = GetParam();
    TempDir dir;
    dir.mkdir("home");
    dir.mkdir("home/.config");
    dir.mkdir("home/.config/tamrovex");
    dir.mkdir("config");
    dir.mkdir("config/tamrovex");
    const std::string file =
        c.under_home ? "home/.config/tamrovex/config" : "config/tamrovex/config";
    if (c.file) dir.write(file, c.file);
    std::string env = c.env ? std::string("TAMROVEX_CODEPAGE=") + c.env : "";
    std::string args =
        c.option ? std::string("--codepage ") + c.option + " --version" : "--version";
    Outcome r = run(dir, env, args, !c.under_home);
    auto with_path = [&](std::string text) {
        if (std::size_t at = text.find("CONFIG"); at != std::string::npos)
            text.replace(at, 6, dir.sub(file));
        return text;
    };
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.out_page)
        EXPECT_EQ(r.out, "tamrovex (TAMROVEX Plus) 3.01\nnotes' code page: " +
                             with_path(c.out_page) + "\n");
    else
        EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, with_path(c.err_part).size()), with_path(c.err_part)) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, CodePageSettingCase, ::testing::ValuesIn(PrecedenceCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CodePageSetting, AnUnknownPageStopsTheFullScreenProgramAndEveryScriptMode) {
    TempDir dir;
    dir.write("a.txt", "a");
    for (const char *args : {"", "--list", "--note a.txt x", "--find x"}) {
        Outcome r = run(dir, "TAMROVEX_CODEPAGE=999", args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("unknown code page '999' (TAMROVEX_CODEPAGE)"), std::string::npos)
            << args << ": " << r.err;
        EXPECT_FALSE(dir.exists("TAMRO###.DB")) << args;
    }
}

// The full screen: the text typed into the first note, shown in the page beside the frames
// and arrows of code page 437, saved as the page's bytes.
struct CodePageInTmux : ::testing::TestWithParam<PageCase> {};

TEST_P(CodePageInTmux, TypedShownAndSaved) {
    REQUIRE_REAL("tmux", tmux_missing());
    const PageCase &c = GetParam();
    TempDir dir;
    dir.mkdir("work");
    dir.mkdir("config");
    dir.mkdir("config/tamrovex");
    dir.write("config/tamrovex/config", "codepage = " + std::to_string(c.page) + "\n");
    dir.write("work/a.txt", "a");
    dir.write_settled("work/TAMRO###.DB", db_header(40, 1));
    Tmux t("cd " + shell_quote(dir.sub("work")) + " && XDG_STATE_HOME=" +
           shell_quote(dir.sub("state")) + " XDG_CONFIG_HOME=" + shell_quote(dir.sub("config")) +
           " " + shell_quote(tamrovex_binary()) + "; echo EXIT=$?; sleep 60");
    ASSERT_TRUE(t.wait_for("Esc-Menu", 15000)) << t.screen_text();
    t.send({c.text});
    ASSERT_TRUE(t.wait_for(std::string("► ") + c.text)) << t.screen_text();
    // The frame's corners (D5h, B8h: letters in several pages) and the list's arrows are
    // 437's in every page.
    std::vector<std::string> lines = t.screen();
    ASSERT_GE(lines.size(), 25u);
    EXPECT_EQ(lines[1].rfind("╒═", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("═╕"), std::string::npos) << lines[1];
    EXPECT_NE(lines[3].find("◄"), std::string::npos) << lines[3];
    t.send({"F2"});
    const std::string record = note_record("A       .TXT", c.bytes, 40);
    bool saved = false;
    for (int waited = 0; waited < 20000 && !saved; waited += 50) {
        saved = dir.read("work/TAMRO###.DB").find(record) != std::string::npos;
        if (!saved) usleep(50000);
    }
    EXPECT_TRUE(saved) << t.screen_text();
    t.send({"Escape", "q", "Enter"});
    ASSERT_TRUE(t.wait_for("Exit  TAMROVEX ?")) << t.screen_text();
    t.send({"y"});
    EXPECT_TRUE(t.wait_for("EXIT=0")) << t.screen_text();
}

INSTANTIATE_TEST_SUITE_P(Pages, CodePageInTmux, ::testing::ValuesIn(Pages), page_name);

} // namespace
} // namespace tvx::test
