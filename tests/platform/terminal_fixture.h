/*
 * Puts a test's cells into video memory and hands back what the terminal sends for them; the state
 * behind these free functions outlives a test, so SetUp resets it.
 */
#pragma once
// A headless terminal on a fresh screen, keyboard and clock, for the platform tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/base/clock.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/sound.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"
#include "support/headless.h"
#include "support/host_faults.h"

namespace tvx::test {

struct TerminalFixture : ::testing::Test {
    HeadlessTerminal term;

    void SetUp() override {
        terminal_reset();
        keyboard_reset();
        sound_reset();
        video_reset();
        clock_use_virtual(true);
        term.keep_output = true;
        // The terminal gets a pointer to a member, good only while the fixture lives.
        terminal_use_backend(&term);
    }
    void TearDown() override {
        terminal_reset();
        keyboard_reset();
        sound_reset();
        clock_use_virtual(false);
    }
    // What one flush sends.
    std::string flush() {
        // Drops what earlier flushes left in the buffer.
        term.output.clear();
        terminal_flush();
        return term.output;
    }
    static void put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
        // Attribute in the high byte, character in the low: 0x1E and 'X' give 0x1E58. Column and
        // row are not checked.
        video_memory()[row * VideoColumns + column] = static_cast<std::uint16_t>(attr << 8 | ch);
    }
};

} // namespace tvx::test
