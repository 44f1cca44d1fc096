#include "store/path_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "dialogs/config_block.h"
#include "platform/cp437.h"
#include "screen/text_output.h"
#include "store/directory_state.h"

namespace tvx {

namespace {

constexpr int PathColumn = 2, PathRow = 24;
constexpr std::size_t PathLineWidth = 80 - PathColumn;
constexpr char Ellipsis[] = "...";

} // namespace

std::string path_to_field(const std::string &host_path, std::size_t maximum) {
    std::string text = host_to_cp437(host_path);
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
            host += cp437_utf8(c);
    }
    return host;
}

std::string path_line_text(const std::string &host_path, std::size_t width) {
    std::string text = host_to_cp437(host_path);
    if (text.size() <= width) return text;
    std::size_t keep = width > sizeof Ellipsis - 1 ? width - (sizeof Ellipsis - 1) : 0;
    return std::string(Ellipsis).substr(0, width) + text.substr(text.size() - keep);
}

void show_current_path() {
    if (!Config) return;
    put_text(PathColumn, PathRow, Config->TextColor,
             path_line_text(Directory.CurrentPath, PathLineWidth).c_str());
}

void show_new_path() {
    if (!Config) return;
    put_text(PathColumn, PathRow, Config->TextColor, std::string(PathLineWidth, ' ').c_str());
    show_current_path();
}

} // namespace tvx
