#pragma once
// Whole runs of the real binary, full screen in tmux, on the three files of dir/work: each start
// writes the notes database given and clears the recovery files of dir/state/tamrovex.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/session_fixture.h"
#include "support/real_component.h"
#include "support/real_program.h"
#include "support/test_support.h"

namespace tvx::test {

struct RealProgramSession : ::testing::Test {
    TempDir dir;
    int run = 0;

    void SetUp() override {
        REQUIRE_REAL("tmux", tmux_missing());
        dir.mkdir("work");
        write_three_files(dir, "work");
    }
    std::string db() const { return dir.sub("work/TAMRO###.DB"); }
    std::vector<std::string> kept() const { return files_in(dir.sub("state/tamrovex")); }
    // A fresh program on the database given, its notes loaded.
    std::unique_ptr<RealProgram> start(const std::string &database) {
        dir.write_settled("work/TAMRO###.DB", database);
        for (const std::string &f : kept())
            unlink(f.c_str());
        const std::string tag = std::to_string(run++);
        auto p = std::make_unique<RealProgram>(dir.sub("work"), dir.sub("state"),
                                               dir.sub("tvx" + tag + ".pid"),
                                               dir.sub("err" + tag + ".txt"));
        EXPECT_TRUE(p->ready()) << p->tmux.screen_text();
        return p;
    }
};

} // namespace tvx::test
