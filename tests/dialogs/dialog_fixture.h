#pragma once
// The screen fixture for boxes that wait for a key: the grid as it stood at every key read.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "screen/screen_fixture.h"

namespace tvx::test {

struct DialogTest : ScreenTest {
    std::vector<Grid> at_key;

    void SetUp() override {}
    void start_with(std::vector<std::string> script) {
        at_key.clear();
        start(std::move(script));
        term->on_key_read = [this](std::size_t, const ScreenSnapshot &) {
            at_key.push_back(grid_copy());
        };
    }
};

} // namespace tvx::test
