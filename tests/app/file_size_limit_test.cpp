// A save past the file size limit (ulimit -f) from a script mode: the write fails, the save
// says so, the program ends as after any failed save instead of dying of SIGXFSZ.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/test_support.h"
#include "support/tmux.h"

namespace tvx::test {
namespace {

TEST(FileSizeLimit, ANoteSavedPastItIsAFailedSave) {
    ASSERT_FALSE(tamrovex_binary().empty());
    TempDir dir;
    dir.write("alpha.txt", "a");
    // Standard error into the pipe: a file there would be past the limit as well.
    std::string command = "cd " + shell_quote(dir.path) + " && sh -c 'ulimit -f 0; exec \"$0\" " +
                          "--note alpha.txt Hello 2>&1' " + shell_quote(tamrovex_binary());
    FILE *p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(out.rfind("tamrovex: 1011 - Error While Saving Notes !", 0), 0u) << out;
    EXPECT_FALSE(dir.exists("TAMRO###.DB"));
}

} // namespace
} // namespace tvx::test
