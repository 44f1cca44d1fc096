#pragma once
// Whole sessions in a temporary directory of three files, alpha.txt, beta.doc and README (listed
// as ALPHA   .TXT, BETA    .DOC and README). Every run_session is a fresh program on the
// headless terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace tvx::test {

// Writes the three files into dir, or into its sub-directory folder.
inline void write_three_files(const TempDir &dir, const std::string &folder = "") {
    const std::string at = folder.empty() ? "" : folder + "/";
    dir.write(at + "alpha.txt", "a");
    dir.write(at + "beta.doc", "bb");
    dir.write(at + "README", "r");
}

struct ThreeFileSession : ::testing::Test {
    TempDir dir;
    void SetUp() override { write_three_files(dir); }

    // The keys, then the menu bar's way out: Esc, Left onto Quit, Enter, "y".
    static std::vector<std::string> with_quit(std::vector<std::string> keys) {
        for (const std::string &k : {keys::Esc, keys::Left, keys::Enter, std::string("y")})
            keys.push_back(k);
        return keys;
    }
};

} // namespace tvx::test
