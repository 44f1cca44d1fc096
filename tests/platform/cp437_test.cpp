/*
 * Pins the conversions between code page 437 and Unicode. The first test compares sample glyphs,
 * then takes the codes from 1 up to Unicode and back and through their UTF-8 form, so both
 * directions and the decoder must agree. The second converts whole host strings, well-formed and
 * malformed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/base/cp437.h"
#include "platform/terminal/terminal.h"

namespace tvx::test {
namespace {

TEST(Cp437, GlyphTable) {
    EXPECT_EQ(cp437_to_unicode(0x00), U' ');
    EXPECT_EQ(cp437_to_unicode(0x01), U'\u263A');
    EXPECT_EQ(cp437_to_unicode(0x1F), U'\u25BC');
    EXPECT_EQ(cp437_to_unicode(0x41), U'A');
    EXPECT_EQ(cp437_to_unicode(0x7F), U'\u2302');
    EXPECT_EQ(cp437_to_unicode(0x9B), U'\u00A2');
    EXPECT_EQ(cp437_to_unicode(0xC9), U'\u2554');
    EXPECT_EQ(cp437_to_unicode(0xE1), U'\u00DF');
    EXPECT_EQ(cp437_to_unicode(0xFF), U'\u00A0');
    EXPECT_STREQ(cp437_utf8(0xCD), "\xe2\x95\x90");
    EXPECT_STREQ(cp437_utf8(0x82), "\xc3\xa9");
    // Starts at 1 because code 0 reads as a space, which maps back to 0x20 and so cannot make the
    // round trip.
    for (int c = 1; c < 256; ++c) {
        auto code = static_cast<std::uint8_t>(c);
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(code)), c);
        std::string u = cp437_utf8(code);
        char32_t cp = 0;
        EXPECT_EQ(utf8_decode(reinterpret_cast<const unsigned char *>(u.data()), u.size(), cp),
                  static_cast<int>(u.size()));
        EXPECT_EQ(cp, cp437_to_unicode(code));
        EXPECT_TRUE(cp437_fallback(code).ch >= 0x20 && cp437_fallback(code).ch < 0x7F) << c;
    }
    EXPECT_EQ(unicode_to_cp437(U'\u20AC'), -1);
}

TEST(Cp437, HostTextToCodePage) {
    struct Case {
        std::string host, cp437;
    } cases[] = {
        {"readme.txt", "readme.txt"},
        {"\303\234n\303\257c\303\266d\303\251", "\232n\213c\224d\202"}, // Ünïcödé
        {"\xe2\x82\xac 5", "? 5"},          // no euro sign in the code page
        {"a\377b", "a?b"},                  // invalid byte
        {"a\xc3", "a?"},                    // cut-off character
        {"\xed\xa0\x80", "???"},            // a surrogate is not UTF-8
        {"\xc0\xaf", "??"},                 // nor an overlong form
        {"tab\there\x01", "tab\there\x01"}, // control characters show as their glyphs
        {"\xe2\x95\x94\xe2\x95\x90", "\xc9\xcd"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(host_to_cp437(c.host), c.cp437) << c.host;
}

} // namespace
} // namespace tvx::test
