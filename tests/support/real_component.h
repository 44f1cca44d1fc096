#pragma once
// Tests against the real programs the product meets (smbd, cupsd, tmux) never skip quietly: where
// one cannot run, the test fails and says why. TAMROVEX_WITHOUT, a comma-separated list of
// `samba`, `cups` and `tmux`, leaves those tests out; CTest's summary then lists each as skipped.
// The tests that only root can run (another user's files, device nodes, mounts, cupsd's jobs as
// lp) skip likewise for any other user, saying what they need root for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tvx::test {

// Whether TAMROVEX_WITHOUT names the component.
bool left_out(const std::string &component);
// Why the tmux tests cannot run here ("" when they can): tmux and the built binary.
std::string tmux_missing();

} // namespace tvx::test

// In a test body or SetUp: skips when the component is left out, fails when `why` (the reason it
// cannot run, "" when it can) is not empty.
#define REQUIRE_REAL(component, why)                                                               \
    do {                                                                                           \
        if (::tvx::test::left_out(component))                                                      \
            GTEST_SKIP() << "left out by TAMROVEX_WITHOUT=" << std::getenv("TAMROVEX_WITHOUT");    \
        std::string missing_ = (why);                                                              \
        if (!missing_.empty())                                                                     \
            FAIL() << missing_                                                                     \
                   << " (bash tests/install_deps.sh installs it; TAMROVEX_WITHOUT=" << component   \
                   << " leaves these tests out)";                                                  \
    } while (0)

// In a test body or SetUp: skips the test unless it runs as root; `what` says what it needs root
// for ("gives files to another user").
#define REQUIRE_ROOT(what)                                                                         \
    do {                                                                                           \
        if (geteuid() != 0) GTEST_SKIP() << "needs root: " << (what);                              \
    } while (0)
