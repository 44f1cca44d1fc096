/*
 * Answers what REQUIRE_REAL asks in turn: whether a component is left out, and if not, what keeps
 * it from running.
 */
#include "support/real_component.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "support/tmux.h"

namespace tvx::test {

bool left_out(const std::string &component) {
    const char *list = std::getenv("TAMROVEX_WITHOUT");
    if (!list) return false;
    std::stringstream s(list);
    std::string item;
    // Items are compared untrimmed: "samba, tmux" leaves out samba but not tmux.
    while (std::getline(s, item, ','))
        if (item == component) return true;
    return false;
}

std::string tmux_missing() {
    if (!Tmux::available()) return "tmux is not installed";
    if (tamrovex_binary().empty()) return "TAMROVEX_BINARY does not name the built program";
    return "";
}

} // namespace tvx::test
