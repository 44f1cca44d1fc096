// The DOS names of a directory of any host names: each a valid 8.3 name, no two the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/fs/dos_names.h"

using namespace tvx;
using fuzz::check;

namespace {

bool dos_character(char c) {
    static const std::string Specials = "!#$%&'()-@^_`{}~";
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           Specials.find(c) != std::string::npos;
}

// Upper case, at most 8 characters, a dot and 1-3 more, no device name. Like Samba, an empty
// base before an extension (".ABC") counts.
bool valid_dos_name(const std::string &name) {
    std::size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.size() > 8 || ext.size() > 3 || (dot != std::string::npos && ext.empty()))
        return false;
    if (base.empty() && ext.empty()) return false;
    if (!std::all_of(base.begin(), base.end(), dos_character) ||
        !std::all_of(ext.begin(), ext.end(), dos_character))
        return false;
    static const std::set<std::string> Devices = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                                  "COM3", "COM4", "LPT1", "LPT2", "LPT3", "LPT4"};
    return Devices.count(base) == 0;
}

} // namespace

// The host names of one directory, separated by '/' or NUL (which no name can hold).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::vector<std::string> hosts;
    std::string name;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != '/' && data[i] != 0) {
            name += static_cast<char>(data[i]);
            continue;
        }
        if (!name.empty() && name != "." && name != "..") hosts.push_back(name);
        name.clear();
    }
    std::sort(hosts.begin(), hosts.end());
    hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
    std::vector<std::string> names = dos_names_for_directory(hosts);
    check(names.size() == hosts.size());
    std::set<std::string> seen;
    for (const std::string &n : names) {
        check(valid_dos_name(n));
        check(seen.insert(n).second);
    }
    return 0;
}
