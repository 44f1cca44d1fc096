#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal_fixture.h"
#include "support/decode_keys.h"

namespace tvx::test {
namespace {

using Words = std::vector<std::uint16_t>;

Words decode(const std::string &bytes, bool linux_console = false) {
    return decode_keys(bytes, linux_console);
}

struct SequenceCase {
    const char *terminal; // where the bytes come from
    const char *key;
    std::string bytes;
    Words words;
    bool linux_console = false;
};

// What real terminals send. The tmux rows were captured from tmux 3.3a: a raw-mode byte dump
// inside `tmux new-session -d -x 80 -y 25`, keys sent with `tmux send-keys`.
const std::vector<SequenceCase> Sequences = {
    {"tmux", "C-Home", "\x1b[1;5H", {0x7700}},
    {"tmux", "S-F2", "\x1b[1;2Q", {0x5500}},
    {"tmux", "M-c", "\033c", {0x2E00}},
    {"tmux", "M-F2", "\x1b[1;3Q", {0x6900}},
    {"tmux", "C-F9", "\x1b[20;5~", {0x6600}},
    {"tmux", "Home", "\x1b[1~", {0x4700}},
    {"tmux", "End", "\x1b[4~", {0x4F00}},
    {"tmux", "F1", "\x1bOP", {0x3B00}},
    {"tmux", "F2", "\x1bOQ", {0x3C00}},
    {"tmux", "F3", "\x1bOR", {0x3D00}},
    {"tmux", "F4", "\x1bOS", {0x3E00}},
    {"tmux", "S-F1", "\x1b[1;2P", {0x5400}},
    {"tmux", "C-F1", "\x1b[1;5P", {0x5E00}},
    {"tmux", "M-F1", "\x1b[1;3P", {0x6800}},
    {"tmux", "C-M-F3", "\x1b[1;7R", {0x6A00}},
    {"tmux", "F5", "\x1b[15~", {0x3F00}},
    {"tmux", "S-F5", "\x1b[15;2~", {0x5800}},
    {"tmux", "F6", "\x1b[17~", {0x4000}},
    {"tmux", "F10", "\x1b[21~", {0x4400}},
    {"tmux", "F11", "\x1b[23~", {0x8500}},
    {"tmux", "F12", "\x1b[24~", {0x8600}},
    {"tmux", "S-F12", "\x1b[24;2~", {0x8800}},
    {"tmux", "C-F12", "\x1b[24;5~", {0x8A00}},
    {"tmux", "M-F12", "\x1b[24;3~", {0x8C00}},
    {"tmux", "Up", "\x1b[A", {0x4800}},
    {"tmux", "Down", "\x1b[B", {0x5000}},
    {"tmux", "Right", "\x1b[C", {0x4D00}},
    {"tmux", "Left", "\x1b[D", {0x4B00}},
    {"tmux", "S-Up", "\x1b[1;2A", {0x4800}},
    {"tmux", "M-Up", "\x1b[1;3A", {0x9800}},
    {"tmux", "C-Up", "\x1b[1;5A", {0x8D00}},
    {"tmux", "C-Down", "\x1b[1;5B", {0x9100}},
    {"tmux", "C-Left", "\x1b[1;5D", {0x7300}},
    {"tmux", "C-Right", "\x1b[1;5C", {0x7400}},
    {"tmux", "S-Home", "\x1b[1;2H", {0x4700}},
    {"tmux", "C-End", "\x1b[1;5F", {0x7500}},
    {"tmux", "PageUp", "\x1b[5~", {0x4900}},
    {"tmux", "C-PageUp", "\x1b[5;5~", {0x8400}},
    {"tmux", "PageDown", "\x1b[6~", {0x5100}},
    {"tmux", "C-PageDown", "\x1b[6;5~", {0x7600}},
    {"tmux", "Insert", "\x1b[2~", {0x5200}},
    {"tmux", "Delete", "\x1b[3~", {0x5300}},
    {"tmux", "C-Delete", "\x1b[3;5~", {0x9300}},
    {"tmux", "BTab", "\x1b[Z", {0x0F00}},
    {"tmux", "M-4", "\0334", {0x7B00}},
    {"tmux", "C-a", "\x01", {0x1E01}},
    {"tmux", "C-h", "\x08", {0x0E08}},
    {"tmux", "BSpace", "\x7f", {0x0E08}},
    {"tmux", "Enter", "\r", {0x1C0D}},
    {"tmux", "Tab", "\t", {0x0F09}},
    {"tmux", "Space", " ", {0x3920}},
    {"tmux", "Escape", "\x1b", {0x011B}},
    {"tmux", "M-Escape", "\x1b\x1b", {0x011B, 0x011B}},
    {"tmux", "e acute", "\xc3\xa9", {0x0082}},
    {"tmux", "euro sign", "\xe2\x82\xac", {KeyRefused}},
    {"xterm", "Home (application mode)", "\x1bOH", {0x4700}},
    {"xterm", "End", "\x1b[F", {0x4F00}},
    {"xterm", "Up (application mode)", "\x1bOA", {0x4800}},
    {"xterm", "Left (application mode)", "\x1bOD", {0x4B00}},
    {"xterm", "C-F5", "\x1b[15;5~", {0x6200}},
    {"xterm", "M-Left", "\x1b[1;3D", {0x9B00}},
    {"xterm", "Meta-Up", "\x1b[1;9A", {0x9800}},
    {"xterm", "M-Home", "\x1b[1;3H", {0x9700}},
    {"xterm", "C-Insert", "\x1b[2;5~", {0x9200}},
    {"xterm", "M-PageDown", "\x1b[6;3~", {0xA100}},
    {"xterm", "keypad Enter", "\x1bOM", {0x1C0D}},
    // The application keypad (smkx): xterm's and st's digits and signs, st's editing keys.
    {"xterm", "keypad 0 .. 9", "\x1bOp\x1bOq\x1bOw\x1bOy", {0x0B30, 0x0231, 0x0837, 0x0A39}},
    {"xterm",
     "keypad . * + , - / =",
     "\x1bOn\x1bOj\x1bOk\x1bOl\x1bOm\x1bOo\x1bOX",
     {0x342E, 0x092A, 0x0D2B, 0x332C, 0x0C2D, 0x352F, 0x0D3D}},
    {"xterm", "keypad 5 without NumLock", "\x1bOE", {}},
    {"st", "Insert", "\x1b[2~", {0x5200}},
    {"st", "Delete", "\x1b[3~", {0x5300}},
    {"st", "Home", "\x1b[1~", {0x4700}},
    {"st", "End", "\x1b[4~", {0x4F00}},
    {"st", "C-End", "\x1b[1;5F", {0x7500}},
    {"st", "S-Insert", "\x1b[2;2~", {0x5200}},
    {"st", "C-Delete", "\x1b[3;5~", {0x9300}},
    {"st", "Up (application mode)", "\x1bOA", {0x4800}},
    // Without the keypad mode st sends ECMA-48 editing functions: no key.
    {"st", "Insert, no keypad mode", "\x1b[4h", {}},
    {"st", "C-End, no keypad mode", "\x1b[J", {}},
    // xterm's eight-bit Meta (Alt-C as U+00E3) stays the character it is.
    {"xterm", "8-bit Meta-c", "\xc3\xa3", {KeyRefused}},
    {"xterm", "8-bit Meta-a", "\xc3\xa1", {0x00A0}},
    {"xterm", "old S-F1", "\x1bO2P", {0x5400}},
    {"xterm", "M-Enter", "\x1b\r", {0x1C00}},
    {"xterm", "M-BSpace", "\x1b\x7f", {0x0E00}},
    {"rxvt", "F1", "\x1b[11~", {0x3B00}},
    {"rxvt", "F4", "\x1b[14~", {0x3E00}},
    {"rxvt", "Home", "\x1b[7~", {0x4700}},
    {"rxvt", "End", "\x1b[8~", {0x4F00}},
    {"rxvt", "C-Home", "\x1b[7^", {0x7700}},
    {"rxvt", "C-End", "\x1b[8^", {0x7500}},
    {"rxvt", "C-PageUp", "\x1b[5^", {0x8400}},
    {"rxvt", "C-F2", "\x1b[12^", {0x5F00}},
    {"rxvt", "S-F3", "\x1b[25~", {0x5600}},
    {"rxvt", "S-F10", "\x1b[34~", {0x5D00}},
    {"rxvt", "S-F11", "\x1b[23$", {0x8700}},
    {"rxvt", "S-F11 twice in one read", "\x1b[23$\x1b[23$", {0x8700, 0x8700}},
    {"rxvt", "S-Insert", "\x1b[2$", {0x5200}},
    {"rxvt", "C-S-F3", "\x1b[25^", {0x6000}},
    {"rxvt", "S-Up", "\x1b[a", {0x4800}},
    {"rxvt", "C-Up", "\x1bOa", {0x8D00}},
    {"rxvt", "C-Right", "\x1bOc", {0x7400}},
    {"rxvt", "M-Up", "\x1b\x1b[A", {0x9800}},
    {"rxvt", "M-Down", "\x1b\x1b[B", {0xA000}},
    {"rxvt", "M-F1", "\x1b\x1b[11~", {0x6800}},
    {"rxvt", "M-Home", "\x1b\x1b[7~", {0x9700}},
    {"linux", "F1", "\x1b[[A", {0x3B00}, true},
    {"linux", "F5", "\x1b[[E", {0x3F00}, true},
    {"linux", "F6", "\x1b[17~", {0x4000}, true},
    {"linux", "Home", "\x1b[1~", {0x4700}, true},
    {"linux", "S-F1", "\x1b[25~", {0x5400}, true},
    {"linux", "S-F8", "\x1b[34~", {0x5B00}, true},
    {"linux", "S-Tab", "\x1b\t", {0x0F00}, true},
};

TEST(KeyDecoder, RealTerminalSequences) {
    for (const SequenceCase &c : Sequences)
        EXPECT_EQ(decode(c.bytes, c.linux_console), c.words) << c.terminal << " " << c.key;
}

TEST(KeyDecoder, TypedCharactersCarryUsScanCodes) {
    EXPECT_EQ(decode("aA4z$ \x1a"),
              (Words{0x1E61, 0x1E41, 0x0534, 0x2C7A, 0x0524, 0x3920, 0x2C1A}));
    EXPECT_EQ(decode("\n\r"), (Words{0x1C0D, 0x1C0D})); // LF is Enter (a keypad's)
    // Every ASCII byte: its own code (the keys of their own aside), and never the scan code
    // of Left or Right, which the editor would take for an arrow.
    for (int c = 0; c < 0x80; ++c) {
        if (c == 0x1B) continue;
        Words w = decode(std::string(1, static_cast<char>(c)));
        ASSERT_EQ(w.size(), 1u) << c;
        int scan = w[0] >> 8, ascii = w[0] & 0xFF;
        EXPECT_NE(scan, 0) << c;
        EXPECT_NE(scan, 75) << c;
        EXPECT_NE(scan, 77) << c;
        int expected = c == 0x7F ? 0x08 : c == 0x0A ? 0x0D : c;
        EXPECT_EQ(ascii, expected) << c;
    }
}

TEST(KeyDecoder, TheTerminalsAnswersAreNoKeysButReports) {
    KeyDecoder d;
    Words out;
    const std::string bytes = "a\x1b[8;25;80t\x1b]12;rgb:ffff/0000/0000\x1b\\b\x1b]12;rgb:1/2/3\a";
    d.feed(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), out);
    EXPECT_EQ(out, (Words{0x1E61, 0x3062}));
    EXPECT_EQ(d.reports,
              (std::vector<std::string>{"\x1b[8;25;80t", "\x1b]12;rgb:ffff/0000/0000\x1b\\",
                                        "\x1b]12;rgb:1/2/3\a"}));
}

TEST(KeyDecoder, LoneEscapeAgainstAlt) {
    // ESC then a key at once is Alt with it; the timeout between them makes two keys.
    EXPECT_EQ(decode("\033C"), Words{0x2E00});
    EXPECT_EQ(decode("\0331\x1b="), (Words{0x7800, 0x8300}));
    KeyDecoder d;
    Words out;
    d.feed(reinterpret_cast<const unsigned char *>("\x1b"), 1, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(d.pending());
    d.flush_timeout(out);
    d.feed(reinterpret_cast<const unsigned char *>("c"), 1, out);
    EXPECT_EQ(out, (Words{0x011B, 0x2E63}));
    // ESC [ and ESC O left on their own by the timeout are Alt-[ and Alt-O.
    EXPECT_EQ(decode("\x1b["), Words{0x1A00});
    EXPECT_EQ(decode("\x1bO"), Words{0x1800});
    EXPECT_EQ(decode("\x1bO\r"), (Words{0x1800, 0x1C0D}));
    // Esc before an Alt key, or before ESC [ on its own, stays a key of its own.
    EXPECT_EQ(decode("\x1b\x1bx"), (Words{0x011B, 0x2D00}));
    EXPECT_EQ(decode("\x1b\x1b["), (Words{0x011B, 0x1A00}));
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
    for (const std::string bytes :
         {"\x1b[1;5H", "\x1b[[B", "\x1bOQ", "\xe2\x95\x90", "\x1b[24;3~"}) {
        KeyDecoder d;
        Words out;
        for (char c : bytes) {
            EXPECT_TRUE(out.empty());
            d.feed(reinterpret_cast<const unsigned char *>(&c), 1, out);
        }
        EXPECT_FALSE(d.pending());
        EXPECT_EQ(out, decode(bytes));
        EXPECT_EQ(out.size(), 1u);
    }
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    const char *unknown[] = {
        "\x1b[99~",      "\x1b[1;5Y",    "\x1b[?1;2c",         // device attributes reply
        "\x1b[<0;10;5M", "\x1b[M !!",    "\x1b[M\xe0\x80\x81", // mouse reports
        "\x1b[I",        "\x1b[O",       "\x1b[200~",          // focus, paste
        "\x1bOz",        "\x1b[3A",      "\x1b[1:2A",          "\x1b[[Z",
        "\x1b[?12;3$y",  "\x1b[2;1$y",   "\x1b[?1036;2$y",                // mode reports
        "\x1b[0 q",      "\x1b[>1;2;0c", "\x1b[1\"q",          "\x1b[!p", // intermediates
    };
    for (const char *u : unknown) {
        EXPECT_EQ(decode(std::string(u) + "x"), Words{0x2D78}) << u + 1;
        KeyDecoder d; // a byte at a time
        Words out;
        for (char c : std::string(u) + "x")
            d.feed(reinterpret_cast<const unsigned char *>(&c), 1, out);
        EXPECT_EQ(out, Words{0x2D78}) << u + 1;
    }
    // Cut off by the timeout: nothing is typed.
    EXPECT_TRUE(decode("\x1b[1;5").empty());
    EXPECT_TRUE(decode("\x1b[M!").empty());
    // Broken off by a byte that has no place in a sequence: that byte is a key again.
    EXPECT_EQ(decode("\x1b[12\r"), Words{0x1C0D});
}

TEST(KeyDecoder, TerminalStringsAreSwallowedWhole) {
    // Replies to colour, status and version queries, and the strings of kitty and screen.
    const std::string strings[] = {
        "\x1b]11;rgb:0000/0000/0000\x07",
        "\x1b]11;rgb:ffff/ffff/ffff\x1b\\",
        "\x1b]l\xc3\xa9t\xc3\xa9\x1b\\",
        "\x1bP1$r0;1m\x1b\\",
        "\x1bP>|XTerm(379)\x1b\\",
        "\x1b_Gi=31;OK\x1b\\",
        "\x1b^note\x1b\\",
        "\x1bXsos\x1b\\",
        "\x1b]52;c;" + std::string(3000, 'Q') + "\x07",
    };
    for (const std::string &s : strings) {
        EXPECT_EQ(decode(s + "x"), Words{0x2D78}) << s.substr(1, 12);
        KeyDecoder d; // a byte at a time, as slow reads bring it
        Words out;
        for (char c : s + "x")
            d.feed(reinterpret_cast<const unsigned char *>(&c), 1, out);
        EXPECT_EQ(out, Words{0x2D78}) << s.substr(1, 12);
    }
    // An escape inside a string ends it and starts the next key; a string cut off by the
    // timeout is dropped; an introducer on its own is the Alt key it also is.
    EXPECT_EQ(decode("\x1b]0;title\x1b[A"), Words{0x4800});
    EXPECT_TRUE(decode("\x1b]11;rgb:00").empty());
    EXPECT_EQ(decode("\x1bP"), Words{0x1900});
    EXPECT_EQ(decode("\x1b]"), Words{0x1B00});
}

TEST(KeyDecoder, TypedUtf8BecomesCodePage437) {
    EXPECT_EQ(decode("\xc3\xa9\xc3\x9c\xe2\x94\x80\xc2\xa0\xe2\x98\xba"),
              (Words{0x0082, 0x009A, 0x00C4, 0x00FF, 0x0001}));
    // Characters the code page lacks, invalid bytes and a cut-off character are refused.
    EXPECT_EQ(decode("\342\202\254a"), (Words{KeyRefused, 0x1E61}));
    EXPECT_EQ(decode("\377a"), (Words{KeyRefused, 0x1E61}));
    EXPECT_EQ(decode("\xe2\x82"), Words{KeyRefused});
    EXPECT_EQ(decode("\x1b\xc3\xa9"), Words{KeyRefused}); // Alt-e acute has no key
}

struct KeyboardQueue : TerminalFixture {};

TEST_F(KeyboardQueue, ConsoleReadGivesExtendedKeysInTwoHalves) {
    term.script = {keys::Up, "x", keys::F2, keys::Esc};
    EXPECT_EQ(console_read_char(), 0);
    EXPECT_EQ(console_read_char(), 72);
    EXPECT_EQ(console_read_char(), 'x');
    EXPECT_EQ(keyboard_read_word(), 0x3C00); // one queue for both reads
    EXPECT_EQ(console_read_char(), 27);
    // The script's end is a hang-up: Esc at once, every time.
    EXPECT_EQ(keyboard_read_word(), 0x011B);
    EXPECT_TRUE(terminal_termination_requested());
    EXPECT_EQ(keyboard_read_word(), 0x011B);
    EXPECT_EQ(console_read_char(), 27);
    EXPECT_EQ(console_read_char(), 27);
    EXPECT_EQ(term.keys_read, 4u);
}

TEST_F(KeyboardQueue, EscapeTimeoutFallsBetweenKeyPresses) {
    term.script = {keys::Esc, "c", keys::AltC, "\x1b[1;5"};
    EXPECT_EQ(keyboard_read_word(), 0x011B);
    EXPECT_EQ(keyboard_read_word(), 0x2E63);
    EXPECT_EQ(keyboard_read_word(), 0x2E00);
    // The cut-off sequence is dropped; then the hang-up.
    EXPECT_EQ(keyboard_read_word(), 0x011B);
    EXPECT_TRUE(terminal_termination_requested());
}

TEST_F(KeyboardQueue, TerminationEndsReadsEvenWithKeysQueued) {
    term.script = {"abc"};
    EXPECT_EQ(keyboard_read_word(), 0x1E61);
    terminal_request_termination();
    EXPECT_EQ(keyboard_read_word(), 0x011B);
    EXPECT_EQ(console_read_char(), 27);
}

TEST_F(KeyboardQueue, ScreenIsFlushedAndShownBeforeEachKey) {
    put(3, 2, 'Q', 0x1E);
    video_set_cursor_position(10, 5);
    std::vector<ScreenSnapshot> seen;
    term.on_key_read = [&](std::size_t index, const ScreenSnapshot &s) {
        EXPECT_EQ(index, seen.size());
        seen.push_back(s);
        put(3, 2, 'R', 0x1E);
    };
    term.script = {"a", "b"};
    keyboard_read_word();
    keyboard_read_word();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].ch(3, 2), 'Q');
    EXPECT_EQ(seen[0].attr(3, 2), 0x1E);
    EXPECT_EQ(seen[0].text(2, 2, 3), " Q ");
    EXPECT_TRUE(seen[0].cursor_visible);
    EXPECT_EQ(seen[0].cursor_column, 9);
    EXPECT_EQ(seen[0].cursor_row, 4);
    EXPECT_EQ(seen[1].ch(3, 2), 'R');
    EXPECT_NE(term.output.find('R'), std::string::npos); // flushed before the second key
}

TEST_F(KeyboardQueue, HeadlessReadsOneKeyPressAtATime) {
    term.script = {"\x1b[A", "", "z"};
    unsigned char buf[2];
    EXPECT_EQ(term.read_bytes(buf, 2, -1), 2);
    EXPECT_EQ(term.read_bytes(buf, 2, 25), 1); // the rest of the same key press
    EXPECT_EQ(term.read_bytes(buf, 2, 25), 0); // then the timeout runs out
    EXPECT_EQ(term.read_bytes(buf, 2, -1), 1); // the empty entry is skipped
    EXPECT_EQ(buf[0], 'z');
    EXPECT_EQ(term.read_bytes(buf, 2, 25), 0);
    EXPECT_EQ(term.read_bytes(buf, 2, -1), -1);
    EXPECT_TRUE(terminal_termination_requested());
    EXPECT_EQ(term.keys_read, 2u);
}

} // namespace
} // namespace tvx::test
