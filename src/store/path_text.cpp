/*
 * Converts paths between UTF-8 and the notes' code page: strictly for fields, where a path must
 * survive the round trip, and loosely for the screen, where it may be cut.
 */
#include "store/path_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/code_page.h"

namespace tvx {

namespace {

constexpr char Ellipsis[] = "...";

} // namespace

std::string path_to_field(const std::string &host_path, std::size_t maximum) {
    std::string text = host_to_page(host_path);
    if (text.size() > maximum || field_to_path(text.c_str()) != host_path) return "";
    return text;
}

std::string field_to_path(const char *field) {
    std::string host;
    for (const char *p = field; *p; ++p) {
        auto c = static_cast<std::uint8_t>(*p);
        if (c < 0x80)
            host += static_cast<char>(c);
        else
            host += page_utf8(c);
    }
    return host;
}

std::string path_line_text(const std::string &host_path, std::size_t width) {
    std::string text = host_to_page(host_path);
    if (text.size() <= width) return text;
    // A 30-byte text at width 10 keeps its last 7 bytes after the dots; at width 2 only ".." is
    // left.
    std::size_t keep = width > sizeof Ellipsis - 1 ? width - (sizeof Ellipsis - 1) : 0;
    return std::string(Ellipsis).substr(0, width) + text.substr(text.size() - keep);
}

} // namespace tvx
