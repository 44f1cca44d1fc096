// The real binary in tmux: SIGTERM when the notes cannot be saved. The terminal comes back, the
// notes are in the recovery file, standard error says where (a directory named to retitle the
// terminal named escaped), and the exit status is not 0.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "support/real_component.h"
#include "support/test_support.h"
#include "support/tmux.h"

namespace tvx::test {
namespace {

TEST(RecoveryInATerminal, SigtermWithAReadOnlyDatabase) {
    REQUIRE_REAL("tmux", tmux_missing());
    TempDir dir;
    // Reached through a plain link: the program gives its real name.
    const std::string evil = "title\x1b]2;owned\x07";
    dir.mkdir(evil);
    ASSERT_EQ(symlink(evil.c_str(), dir.sub("work").c_str()), 0);
    dir.write("work/alpha.txt", "a");
    const std::string old = std::string("\x10\x01") + "ALPHA   .TXT" + std::string(1, '\0') +
                            "stored" + std::string(10, ' ');
    dir.write("work/TAMRO###.DB", old);
    ASSERT_EQ(chmod(dir.sub("work/TAMRO###.DB").c_str(), 0444), 0);
    std::string command =
        "cd " + shell_quote(dir.sub("work")) +
        " && stty -a > ../stty.before && XDG_STATE_HOME=" + shell_quote(dir.sub("state")) +
        " sh -c 'echo $$ > ../tvx.pid; exec \"$0\" 2> ../stderr.txt' " +
        shell_quote(tamrovex_binary()) +
        "; status=$?; stty -a > ../stty.after; echo EXIT=$status; sleep 60";
    Tmux t(command);
    ASSERT_TRUE(t.wait_for("Esc-Menu", 15000)) << t.screen_text();
    t.send({"New"});
    ASSERT_TRUE(t.wait_for("Newred")) << t.screen_text();
    std::system(("kill -TERM $(cat " + shell_quote(dir.sub("tvx.pid")) + ")").c_str());
    ASSERT_TRUE(t.wait_for("EXIT=3")) << t.screen_text(); // after the second stty read
    EXPECT_EQ(dir.read("stty.before"), dir.read("stty.after"));
    EXPECT_EQ(dir.read("work/TAMRO###.DB"), old);

    std::string name;
    if (DIR *d = opendir(dir.sub("state/tamrovex").c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.' && std::string(e->d_name) != "follow") name = e->d_name;
        closedir(d);
    }
    ASSERT_FALSE(name.empty());
    std::string path = dir.sub("state/tamrovex/" + name);
    auto escaped = [](std::string text) {
        for (auto [raw, shown] : {std::pair{"\x1b", "\\x1b"}, std::pair{"\x07", "\\x07"}})
            for (std::size_t at; (at = text.find(raw)) != std::string::npos;)
                text.replace(at, 1, shown);
        return text;
    };
    EXPECT_NE(name.find('\x1b'), std::string::npos); // the recovery file is named after it
    EXPECT_EQ(dir.read("stderr.txt"), "tamrovex: the notes of " + escaped(dir.sub(evil)) +
                                          " could not be saved there; they are in " +
                                          escaped(path) + "\n");
    EXPECT_EQ(dir.read("state/tamrovex/" + name).substr(0, 21),
              std::string("\x10\x01") + "ALPHA   .TXT" + std::string(1, '\0') + "Newred");
}

} // namespace
} // namespace tvx::test
