/*
 * Compares a rectangle of the 80 x 25 cell grid with an expected picture of text, colours or both,
 * and explains a mismatch. screen_shows first checks the area and the whole picture, turning text
 * rows into code page 437 codes, so that the comparison can index rows and legend without further
 * checks. It then goes through every cell, marking differing rows and keeping the first difference
 * in words. Only when there is one does it draw the report, turning cells back into glyphs and
 * legend letters.
 */
#include "support/screen_picture.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/cp437.h"

namespace tvx::test {
namespace {

// The character of NulSign, by which a picture asks for code 0 rather than a space, code 32.
constexpr char32_t NulCodePoint = U'\u2400';

std::string hex(int value) {
    char s[8];
    std::snprintf(s, sizeof s, "%02X", value);
    return s;
}

// The code page 437 codes of a row of the picture; false with the reason when it has none.
bool decode_row(const std::string &row, std::vector<int> &codes, std::string &why) {
    // The position moves on by bytes but each character adds one code, so the size of codes is the
    // row's width in cells: a box-drawing character takes three bytes and one cell. The reason is
    // worded to follow "picture row N".
    const auto *s = reinterpret_cast<const unsigned char *>(row.data());
    for (std::size_t i = 0; i < row.size();) {
        char32_t cp = 0;
        int length = utf8_decode(s + i, row.size() - i, cp);
        if (length <= 0) {
            why = "is not UTF-8";
            return false;
        }
        int code = cp == NulCodePoint ? 0 : unicode_to_cp437(cp);
        if (code < 0) {
            why = "has U+" + hex(static_cast<int>(cp)) + ", which code page 437 lacks";
            return false;
        }
        codes.push_back(code);
        i += static_cast<std::size_t>(length);
    }
    return true;
}

std::string glyph(std::uint8_t code) {
    return code == 0 ? NulSign : cp437_utf8(code);
}

// When letters share an attribute, the first in the map's order is shown; the comparison goes by
// attribute, so either letter matches.
char letter_of(const Legend &legend, std::uint8_t attr) {
    for (const auto &[letter, a] : legend)
        if (a == attr) return letter;
    return '?';
}

} // namespace

::testing::AssertionResult screen_shows(const Cells &cells, Area area,
                                        const std::vector<std::string> &rows,
                                        const std::vector<std::string> &colours,
                                        const Legend &legend) {
    // Both bounds are inclusive: columns 10 to 19 make a width of 10. A negative height must be
    // turned away before it sizes the vectors below, where it would become a huge unsigned number.
    const int width = area.right - area.left + 1, height = area.bottom - area.top + 1;
    if (area.left < 0 || area.top < 0 || area.right >= 80 || area.bottom >= 25 || width < 1 ||
        height < 1)
        return ::testing::AssertionFailure() << "the area is not a rectangle of the screen";
    const bool text = !rows.empty();
    // With neither text nor colours there is nothing to compare, and every screen would pass.
    if (!text && colours.empty()) return ::testing::AssertionFailure() << "an empty picture";
    if (text && static_cast<int>(rows.size()) != height)
        return ::testing::AssertionFailure()
               << "the picture has " << rows.size() << " rows for an area of " << height;
    if (!colours.empty() && static_cast<int>(colours.size()) != height)
        return ::testing::AssertionFailure()
               << "the colours have " << colours.size() << " rows for an area of " << height;

    // Every row is checked before any cell is compared, so a mistake in the picture is reported as
    // such and not as a difference on the screen.
    std::vector<std::vector<int>> codes(static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r) {
        std::string why;
        if (text && !decode_row(rows[r], codes[r], why))
            return ::testing::AssertionFailure() << "picture row " << r << " " << why;
        if (text && static_cast<int>(codes[r].size()) != width)
            return ::testing::AssertionFailure()
                   << "picture row " << r << " has " << codes[r].size() << " cells, not " << width;
        if (colours.empty()) continue;
        if (static_cast<int>(colours[r].size()) != width)
            return ::testing::AssertionFailure()
                   << "colour row " << r << " has " << colours[r].size() << " cells, not " << width;
        // legend.at() below relies on this; it would throw for an unknown letter.
        for (char letter : colours[r])
            if (!legend.count(letter))
                return ::testing::AssertionFailure()
                       << "colour row " << r << " has '" << letter << "', not in the legend";
    }

    std::vector<bool> text_differs(height), colour_differs(height);
    std::string first;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // A cell holds its code in the low byte and its attribute in the high byte: 0x1F41 is
            // code 41 with attribute 1F. Column 5 of row 2 is at index 165.
            std::uint16_t cell = cells[(area.top + r) * 80 + area.left + c];
            int code = cell & 0xFF, attr = cell >> 8;
            bool text_ok = !text || code == codes[r][c];
            bool colour_ok = colours.empty() || attr == legend.at(colours[r][c]);
            text_differs[r] = text_differs[r] || !text_ok;
            colour_differs[r] = colour_differs[r] || !colour_ok;
            // Only the first difference is put into words, but the loop goes on so that every
            // differing row gets its mark.
            if ((text_ok && colour_ok) || !first.empty()) continue;
            first = "first difference at cell " + std::to_string(area.left + c) + "," +
                    std::to_string(area.top + r) + ": expected";
            // Names only what was compared as expected; the found cell is given in full.
            if (text) first += " code " + hex(codes[r][c]);
            if (!colours.empty()) first += " attribute " + hex(legend.at(colours[r][c]));
            first += ", found code " + hex(code) + " attribute " + hex(attr);
        }
    if (first.empty()) return ::testing::AssertionSuccess();

    // Both pictures side by side, one line a row; "> " marks a row that differs.
    std::ostringstream out;
    auto line = [&](int r, bool differs, const std::string &expected, const std::string &actual) {
        // The prefix is six characters, such as ">  7  " for screen row 7, matching the six spaces
        // before "expected" in the heading.
        char number[16];
        std::snprintf(number, sizeof number, "%s%3d  ", differs ? ">" : " ", area.top + r);
        out << number << expected << "   " << actual << "\n";
    };
    // "expected" fills 8 columns, so a picture 20 wide needs 12 more to put "actual" above its
    // column; below a width of 8 the headings no longer line up.
    const std::string pad(static_cast<std::size_t>(width > 8 ? width - 8 : 0), ' ');
    out << "the screen at " << area.left << "," << area.top << " - " << area.right << ","
        << area.bottom << " differs from the picture\n";
    out << "      expected" << pad << "   actual\n";
    for (int r = 0; r < height; ++r) {
        std::string actual;
        for (int c = 0; c < width; ++c)
            actual += glyph(cells[(area.top + r) * 80 + area.left + c] & 0xFF);
        // With only colours compared, the expected side stays blank and no row is marked, but the
        // screen's text is still shown for orientation.
        line(r, text_differs[r], text ? rows[r] : std::string(width, ' '), actual);
    }
    if (!colours.empty()) {
        out << "colours (? is no letter of the legend):\n";
        for (int r = 0; r < height; ++r) {
            std::string actual;
            for (int c = 0; c < width; ++c)
                actual += letter_of(legend, cells[(area.top + r) * 80 + area.left + c] >> 8);
            line(r, colour_differs[r], colours[r], actual);
        }
    }
    out << first;
    return ::testing::AssertionFailure() << out.str();
}

} // namespace tvx::test
