#pragma once
// A fresh program in a temporary directory, with the screen set up so that the status box and
// the message boxes show; every message box's text is kept as it stood at its key read.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "commands/save.h"
#include "dialogs/store_messages.h"
#include "platform/base/memory.h"
#include "platform/fs/dosfs.h"
#include "screen/video_setup.h"
#include "store/config_block.h"
#include "store/config_file.h"
#include "store/directory_load.h"
#include "store/directory_state.h"
#include "store/file_table.h"
#include "store/notes_db.h"
#include "support/headless.h"
#include "support/host_faults.h"
#include "support/test_support.h"

namespace tvx::test {

inline std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

struct StoreTest : ::testing::Test {
    TempDir dir;
    HeadlessTerminal *term = nullptr;
    std::vector<std::string> messages; // row 11 of the message box at every key read

    void TearDown() override {
        mem_fail_always(false);
        mem_fail_after(-1);
        release_file_table();
        release_config();
        dos_reset();
    }

    // keys answer the boxes (any key for an error, y or n for a question).
    void start(std::vector<std::string> keys = {}, int note_size = 16) {
        messages.clear();
        term = &fresh_program(std::move(keys));
        term->on_key_read = [this](std::size_t, const ScreenSnapshot &s) {
            messages.push_back(trim(s.text(20, 11, 42)));
        };
        Directory.CurrentPath = dir.path;
        ASSERT_EQ(default_config(), ConfigResult::Done);
        video_setup();
        ASSERT_NE(Video.grid, nullptr);
        Files.NoteSize = note_size;
    }

    // The steps of a load as the full screen shows them: the status box through them, a
    // failure in its box.
    static TableLoad load_table_shown() {
        TableLoad loaded = load_file_table(show_load_step);
        if (loaded != TableLoad::Loaded) show_load_outcome(outcome_of(loaded));
        return loaded;
    }
    static MatchResult match_shown() {
        MatchResult matched = match_notes(show_load_step);
        if (matched == MatchResult::NoMemory) show_load_outcome({LoadResult::NoMemoryForNotes});
        return matched;
    }
    // A save as the commands make it, a clash asked about and every failure in its box.
    static bool save_shown(int compact) {
        Reaction reaction = Reaction::Stay;
        return save_notes_asking(compact, reaction);
    }

    // The text on screen at column c of row r.
    static std::string screen_text(int c, int r, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>(Video.grid[r * 80 + c + i] & 0xFF);
        return s;
    }

    static std::vector<std::string> table_names() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < Files.EntryCount; ++i)
            out.push_back(name_field_to_dos(Files.record(i)));
        return out;
    }
    static std::string note(std::size_t i) {
        return std::string(reinterpret_cast<const char *>(Files.note(i)),
                           static_cast<std::size_t>(Files.NoteSize));
    }
    static void set_note(std::size_t i, const std::string &s) {
        std::memset(Files.note(i), ' ', static_cast<std::size_t>(Files.NoteSize));
        std::memcpy(Files.note(i), s.data(), s.size());
    }
    static long find(const std::string &dos_name) {
        for (std::size_t i = 0; i < Files.EntryCount; ++i)
            if (name_field_to_dos(Files.record(i)) == dos_name) return static_cast<long>(i);
        return -1;
    }
    // A note of NoteSize bytes: s padded with spaces.
    static std::string padded(const std::string &s, int size = 0) {
        std::string out = s;
        out.resize(static_cast<std::size_t>(size ? size : Files.NoteSize), ' ');
        return out;
    }
};

// A stored record: name field, zero byte, note (padded with spaces to note_size).
inline std::string db_record(const char *dos_name, const std::string &note, int note_size) {
    std::uint8_t field[NameFieldSize];
    make_name_field(dos_name, field);
    std::string r(reinterpret_cast<const char *>(field), NameFieldSize);
    r += '\0';
    std::string n = note;
    n.resize(static_cast<std::size_t>(note_size), ' ');
    return r + n;
}

} // namespace tvx::test
