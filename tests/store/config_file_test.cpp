/*
 * Tests how the 133-byte settings block is filled with defaults, loaded from TAMRO###.CFG and
 * released. A typical test calls start(), takes a default block, edits some fields, writes it to
 * the test directory in DOS text form and loads it back. The global Config holds the outcome, and
 * Directory.ConfigHandle is -1 when no file was opened. Whole blocks are compared as serialized
 * bytes, so a shifted field shows up as well as a wrong value.
 */
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/messages.h"
#include "platform/base/text_mode.h"
#include "store/directory_state.h"
#include "store/notes_db.h"
#include "store/store_fixture.h"
#include "support/host_faults.h"

namespace tvx::test {
namespace {

std::string bytes_of(const ConfigBlock &b) {
    std::uint8_t out[ConfigBlockSize];
    config_to_bytes(b, out);
    return std::string(reinterpret_cast<char *>(out), ConfigBlockSize);
}

// Reads a little-endian signed word: bytes 2C 01 give 300 and FF FF give -1. Without the casts to
// unsigned, a char of 0x80 or more could sign-extend and spoil the other byte.
int word(const std::string &bytes, int offset) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                     static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

struct ConfigFile : StoreTest {
    // Writes "TAMRO###.CFG" from a block, DOS text-encoded.
    void write_config(const ConfigBlock &b, const char *name = "TAMRO###.CFG") {
        dir.write(name, text_encode(bytes_of(b)));
    }
    // Rebuilds the global block and returns a copy, so a test can edit the result without touching
    // Config. The call also replaces what an earlier load left there.
    ConfigBlock defaults() {
        EXPECT_EQ(default_config(), ConfigResult::Done);
        return *Config;
    }
};

TEST_F(ConfigFile, DefaultBlock) {
    start();
    std::string b = bytes_of(*Config);
    std::string path = dir.path + "/TAMRO###.CFG";
    ASSERT_LT(path.size(), 64u);
    EXPECT_EQ(b.substr(0, path.size()), path);
    EXPECT_EQ(b.substr(path.size(), 64 - path.size()), std::string(64 - path.size(), '\0'));
    EXPECT_EQ(b[64], 'a');
    EXPECT_EQ(word(b, 65), 1);
    EXPECT_EQ(word(b, 67), 16);
    // Six pairs of words, background first: the last pair starts at 69 + 4 * 5 = 89 and ends at
    // 92, so the printer codes begin at 93.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(word(b, 69 + 4 * i), 0);
        EXPECT_EQ(word(b, 71 + 4 * i), 7);
    }
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(word(b, 93 + 2 * i), 32);
    EXPECT_EQ(word(b, 129), 0);
    EXPECT_EQ(word(b, 131), 1);
    EXPECT_EQ(Directory.ConfigHandle, -1);

    // The root; the longest path that fits with its zero before the "a"; one more character,
    // and the path is never cut (the cut could name another directory): the bare name.
    Directory.CurrentPath = "/";
    ASSERT_EQ(default_config(), ConfigResult::Done);
    EXPECT_STREQ(Config->ConfigPath, "/TAMRO###.CFG");
    // 50 characters of directory and 13 of "/TAMRO###.CFG" make 63, which leaves byte 63 for the
    // zero. One more d makes 64, and the directory is dropped.
    const std::string longest = "/" + std::string(49, 'd');
    for (const std::string &dir : {longest, longest + "d"}) {
        SCOPED_TRACE(dir.size());
        Directory.CurrentPath = dir;
        ASSERT_EQ(default_config(), ConfigResult::Done);
        b = bytes_of(*Config);
        std::string path = dir == longest ? dir + "/TAMRO###.CFG" : "TAMRO###.CFG";
        EXPECT_EQ(b.substr(0, 64), path + std::string(64 - path.size(), '\0'));
        EXPECT_EQ(b[64], 'a');
    }
}

TEST_F(ConfigFile, FileIsReadByteForByteThroughTheTextTranslation) {
    start();
    ConfigBlock b = defaults();
    std::snprintf(b.ConfigPath, sizeof b.ConfigPath, "/home/ann/TAMRO###.CFG");
    b.SortOrder = 3;
    b.NoteSize = 200;
    b.BorderColor.foreground = 10; // stored as 13 10
    b.TextColor.background = 1;
    b.PrinterCodes[0] = 27;
    b.PrinterCodes[1] = 13;     // a lone 13 is data
    b.PrinterCodes[2] = 0x0A0D; // 13 10 as data: stored 13 13 10
    b.Reserved129 = 0x1234;
    b.Reserved131 = 0x0A0A;
    write_config(b, "tamro###.cfg"); // found whatever its case
    // The four bytes of 10 each gain a 13: one in the border colour, one in PrinterCodes[2] and
    // two in Reserved131. The lone 13 gains nothing.
    EXPECT_EQ(dir.read("tamro###.cfg").size(), 133u + 4);
    ASSERT_EQ(load_config(), ConfigResult::Done);
    EXPECT_GT(Directory.ConfigHandle, 0);
    EXPECT_EQ(bytes_of(*Config), bytes_of(b));

    // One colour of 10 and nothing else of 10: a file of 134 bytes.
    ConfigBlock c = defaults();
    c.MessagesColor.foreground = 10;
    write_config(c);
    EXPECT_EQ(dir.read("TAMRO###.CFG").size(), 134u);
    // Where file names differ by case, the lower-case file from above still exists and could be
    // loaded instead of the new one.
    unlink("tamro###.cfg");
    ASSERT_EQ(load_config(), ConfigResult::Done);
    EXPECT_EQ(Config->MessagesColor.foreground, 10);
    EXPECT_EQ(bytes_of(*Config), bytes_of(c));
}

TEST_F(ConfigFile, ShortFileFillsWhatItHolds) {
    start();
    ConfigBlock b = defaults();
    std::snprintf(b.ConfigPath, sizeof b.ConfigPath, "/short");
    b.SortOrder = 2;
    b.NoteSize = 40;
    // 64 bytes of path, the byte at 64, the SortOrder word and one byte of NoteSize make 68. None
    // of them is 10, so text encoding would change nothing.
    dir.write("TAMRO###.CFG", bytes_of(b).substr(0, 68)); // half of the NoteSize word
    ConfigBlock expect = defaults();
    ASSERT_EQ(load_config(), ConfigResult::Done);
    std::memcpy(expect.ConfigPath, b.ConfigPath, ConfigPathSize);
    expect.SortOrder = 2;
    expect.NoteSize = 40; // low byte from the file, high byte 0 from the defaults
    EXPECT_EQ(bytes_of(*Config), bytes_of(expect));

    dir.write("TAMRO###.CFG", "");
    std::string plain = bytes_of(defaults());
    ASSERT_EQ(load_config(), ConfigResult::Done);
    EXPECT_EQ(bytes_of(*Config), plain);
}

TEST_F(ConfigFile, DamagedFieldsKeepTheirDefaults) {
    start();
    struct Case {
        int note_size;
        std::int16_t fg, bg;
        int want_note, want_fg, want_bg;
    };
    // Note sizes 1 and 255 are kept, while 0, -5 and 300 fall back to 16. Colours 0, 7, 8 and 15
    // are kept; others fall back to 7 in front and 0 behind. Fields are judged one by one: in the
    // last row 0x7FFF is replaced, but the 8 beside it stays.
    const Case cases[] = {{0, 15, 0, 16, 15, 0},
                          {300, -1, 16, 16, 7, 0},
                          {255, 16, -3, 255, 7, 0},
                          {1, 7, 15, 1, 7, 15},
                          {-5, 0x7FFF, 8, 16, 7, 8}};
    for (const Case &c : cases) {
        ConfigBlock b = defaults();
        b.NoteSize = static_cast<std::int16_t>(c.note_size);
        b.PrimaryWindowColor.foreground = c.fg;
        b.PrimaryWindowColor.background = c.bg;
        b.SortOrder = 7; // kept as read: the sort treats it as 1
        write_config(b);
        ASSERT_EQ(load_config(), ConfigResult::Done);
        EXPECT_EQ(Config->NoteSize, c.want_note) << c.note_size;
        EXPECT_EQ(Config->PrimaryWindowColor.foreground, c.want_fg) << c.fg;
        EXPECT_EQ(Config->PrimaryWindowColor.background, c.want_bg) << c.bg;
        EXPECT_EQ(Config->SortOrder, 7);
    }
}

TEST_F(ConfigFile, ReadOnlyFileIsStillRead) {
    start();
    ConfigBlock b = defaults();
    b.NoteSize = 33;
    write_config(b);
    // Mode 0444 denies writing to an ordinary user, so the open handle below shows that read
    // access is enough.
    ASSERT_EQ(chmod("TAMRO###.CFG", 0444), 0);
    ASSERT_EQ(load_config(), ConfigResult::Done);
    EXPECT_GT(Directory.ConfigHandle, 0);
    EXPECT_EQ(Config->NoteSize, 33);
}

TEST_F(ConfigFile, NoFileGivesTheDefaults) {
    start();
    std::string plain = bytes_of(defaults());
    ASSERT_EQ(load_config(), ConfigResult::Done);
    EXPECT_EQ(Directory.ConfigHandle, -1);
    EXPECT_EQ(bytes_of(*Config), plain);
    release_config();
    EXPECT_EQ(Config, nullptr);
}

TEST_F(ConfigFile, NoMemoryForTheBlock) {
    start({"k", "k", "k"});
    ConfigBlock b = defaults();
    write_config(b);
    // The block and the file are made first, because defaults() expects its own allocation to
    // succeed.
    mem_fail_always(true);
    EXPECT_EQ(default_config(), ConfigResult::NoMemory);
    EXPECT_EQ(load_config(), ConfigResult::NoMemory); // the file opened; the block could not be had
    EXPECT_EQ(read_config(), ConfigResult::NoMemory);
    mem_fail_always(false);
    EXPECT_TRUE(messages.empty()); // the callers say it
    EXPECT_EQ(config_messages(ConfigResult::NoMemory), std::vector<std::string>{msg::ConfigAlloc});
}

} // namespace
} // namespace tvx::test
