#include "utilities/new_file_name.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "dialogs/box.h"
#include "dialogs/edit_field.h"
#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"
#include "utilities/selected_file.h"

namespace tvx {
namespace {

constexpr int FieldLength = 12;
constexpr int FieldColumn = 35, FieldRow = 10; // 0-based cell of the field's first character

} // namespace

void split_host_path(const std::string &path, std::string &directory, std::string &name) {
    std::size_t slash = path.find_last_of('/');
    directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

NewFileName parse_new_file_name(const std::string &typed) {
    NewFileName out;
    std::size_t sep = typed.find_last_of("\\/:");
    out.directory = sep == std::string::npos ? std::string() : typed.substr(0, sep + 1);
    if (!out.directory.empty() && out.directory.back() == ':') out.directory += '/';
    std::string component = sep == std::string::npos ? typed : typed.substr(sep + 1);
    std::size_t dot = component.rfind('.');
    std::string base = component.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : component.substr(dot, 4);
    if (base.size() > 8) base.resize(8);
    out.name = extension.size() > 1 ? base + extension : base;
    out.dos_name = ascii_upper(out.name);
    out.valid = dos_is_valid_83(out.dos_name);
    if (out.valid) make_name_field(out.dos_name.c_str(), out.field);
    return out;
}

int read_new_file_name(const char *title, const char *from_label, const char *to_label,
                       const std::uint8_t *record, NewFileName &out) {
    const ConfigBlock &c = box_colours();
    put_text(30, 6, c.PrimaryWindowColor, title);
    put_text(23, 8, c.ConstantColor, from_label);
    put_textf(35, 8, c.TextColor.foreground, c.TextColor.background, "%-12s",
              name_field_text(record).c_str());
    put_text(23, FieldRow, c.ConstantColor, to_label);
    put_text(25, 12, c.ConstantColor, " Enter New File Name ");
    char typed[FieldLength + 1] = {};
    set_cursor_position(FieldColumn + 1, FieldRow + 1);
    cursor_on();
    int result = edit_field(typed, FieldLength, FieldColumn + 1, FieldRow + 1, 0);
    cursor_off();
    if (result == 1) out = parse_new_file_name(typed);
    return result;
}

} // namespace tvx
