#include "store/save_options.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/base/ascii.h"
#include "platform/base/critical.h"
#include "platform/base/text_mode.h"
#include "platform/fs/dosfs.h"
#include "store/config_file.h"
#include "store/directory_state.h"
#include "store/notes_db.h"

namespace tvx {

namespace {

constexpr char OptionsName[] = "TAMRO###", OptionsExtension[] = ".CFG";

// ConfigPath := the path, padded with zero bytes. A path that leaves no room for its zero byte
// is stored as the bare file name: cut, it could name another directory, and the file is only
// ever read from the directory it stands in, which the bare name means.
void set_config_path(const std::string &path) {
    std::memset(Config->ConfigPath, 0, ConfigPathSize);
    std::string kept = path.size() < ConfigPathSize ? path : ConfigFileName;
    std::memcpy(Config->ConfigPath, kept.data(), kept.size());
}

// The whole block replaces the file at once, so that a failure leaves the old one as it was.
// 0, or the errno of the failure.
int write_options(const std::string &path) {
    std::uint8_t bytes[ConfigBlockSize];
    config_to_bytes(*Config, bytes);
    std::string data = text_encode(std::string(reinterpret_cast<char *>(bytes), sizeof bytes));
    int handle = -1;
    errno = 0;
    if (dos_replace_file(path, data.data(), data.size(), &handle) != 0) return errno ? errno : EIO;
    if (Directory.ConfigHandle > 0) dos_close(Directory.ConfigHandle);
    Directory.ConfigHandle = handle;
    return 0;
}

} // namespace

std::string options_path_text() {
    std::size_t n = 0;
    while (n < ConfigPathSize && Config->ConfigPath[n] != '\0')
        ++n;
    return std::string(Config->ConfigPath, n);
}

std::string options_file_path(const std::string &typed) {
    std::size_t sep = dos_last_separator(typed);
    std::size_t cut = sep == std::string::npos ? 0 : sep + 1;
    std::string directory = typed.substr(0, cut);
    std::string file = typed.substr(cut);
    std::size_t dot = file.find('.');
    std::string name = file.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : file.substr(dot);
    // Any other name is one more directory level; its extension is dropped. The file itself is
    // the one DOS name, which the lookup finds in any letter case.
    if (!equal_ignoring_case(name, OptionsName) ||
        !equal_ignoring_case(extension, OptionsExtension))
        directory += name;
    if (!directory.empty() && !dos_is_separator(directory.back())) directory += '/';
    return directory + OptionsName + OptionsExtension;
}

OptionsSaveResult save_options_to(const std::string &typed) {
    std::string path = options_file_path(typed);
    // ConfigPath keeps the absolute path, spelt as it stands on disk where it does; a directory
    // that is not there keeps the path as typed, and nothing can be written.
    std::string host;
    bool resolved = dos_resolve_typed(path, host) != 1;
    set_config_path(resolved ? host : path);
    int cause = resolved ? write_options(host) : ENOENT;
    if (cause == 0) return {OptionsSave::Saved, 0};
    if (CriticalErrorFlag == 'Y') CriticalErrorFlag = 'N'; // the caller's 1012 box says it
    return {OptionsSave::NotSaved, cause};
}

} // namespace tvx
