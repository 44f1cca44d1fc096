/*
 * Cuts paths and typed names into directory and final component, so "docs/longfilename.text"
 * becomes "docs/", "longfile.tex" and the DOS name "LONGFILE.TEX".
 */
#include "utilities/new_file_name.h"

#include "platform/base/ascii.h"
#include "platform/fs/dosfs.h"
#include <cstddef>
#include <cstdint>
#include <string>

namespace tvx {

void split_host_path(const std::string &path, std::string &directory, std::string &name) {
    std::size_t slash = path.find_last_of('/');
    // Without its own case "/b.txt" would give an empty directory instead of the root.
    directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

NewFileName parse_new_file_name(const std::string &typed) {
    NewFileName out;
    std::size_t sep = typed.find_last_of("\\/:");
    out.directory = sep == std::string::npos ? std::string() : typed.substr(0, sep + 1);
    // "C:a.txt" gets the directory "C:/", so that a name can be appended directly.
    if (!out.directory.empty() && out.directory.back() == ':') out.directory += '/';
    std::string component = sep == std::string::npos ? typed : typed.substr(sep + 1);
    std::size_t dot = component.rfind('.');
    std::string base = component.substr(0, dot);
    // Four characters are the dot and up to three more.
    std::string extension = dot == std::string::npos ? std::string() : component.substr(dot, 4);
    if (base.size() > 8) base.resize(8);
    out.name = extension.size() > 1 ? base + extension : base;
    out.dos_name = ascii_upper(out.name);
    out.valid = dos_is_valid_83(out.dos_name);
    // An invalid name leaves the field all zeros, so check valid before copying it into a record.
    if (out.valid) make_name_field(out.dos_name.c_str(), out.field);
    return out;
}

} // namespace tvx
