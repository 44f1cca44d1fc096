// Saves that fail at every step of the replace, and saves killed at random moments: the old
// database stays byte for byte, or the new one is there whole, and no temporary file is listed.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/critical_error.h"
#include "dialogs/messages.h"
#include "platform/base/critical.h"
#include "platform/base/text_mode.h"
#include "store/directory_state.h"
#include "store/notes_db.h"
#include "store/store_fixture.h"
#include "support/host_faults.h"

namespace tvx::test {
namespace {

std::vector<std::string> temporary_names(const std::string &path) {
    std::vector<std::string> out;
    if (DIR *d = opendir(path.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] == '.' && e->d_name[1] == '~') out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

TEST_F(StoreTest, EveryStepOfASaveFailingKeepsTheOldFile) {
    struct Step {
        DosFaultStep step;
        const char *name;
    };
    const Step steps[] = {{DosFaultOpen, "open"},
                          {DosFaultWrite, "write"},
                          {DosFaultFlush, "fsync"},
                          {DosFaultRename, "rename"}};
    struct Error {
        int errno_value;
        std::vector<std::string> shown;
    };
    const Error errors[] = {
        {ENOSPC, {msg::NotesSaveError}},
        {EIO, {CriticalGeneralFailureText, msg::NotesSaveError}},
        {EROFS, {CriticalWriteProtectedText, msg::NotesSaveError}},
        {EACCES, {msg::NotesSaveError}},
    };
    for (const Step &s : steps) {
        for (const Error &e : errors) {
            std::string what = std::string(s.name) + " " + std::strerror(e.errno_value);
            start({"k", "k"});
            install_critical_error_handler();
            unlink("TAMRO###.DB");
            dir.write("A.TXT", "");
            const std::string old =
                text_encode(std::string("\x10\x01", 2) + db_record("A.TXT", "old\nnote", 16));
            dir.write("TAMRO###.DB", old);
            open_notes_db();
            ASSERT_EQ(load_table_shown(), TableLoad::Loaded);
            ASSERT_EQ(match_shown(), MatchResult::Matched);
            set_note(static_cast<std::size_t>(find("A.TXT")), "new");
            dos_inject_error(s.step, e.errno_value);
            EXPECT_FALSE(save_shown(0)) << what;
            EXPECT_EQ(messages, e.shown) << what;
            EXPECT_EQ(dir.read("TAMRO###.DB"), old) << what;
            EXPECT_EQ(temporary_names(dir.path), std::vector<std::string>{}) << what;
            EXPECT_NE(CriticalErrorFlag, 'Y') << what; // the 1011 box has said it
            dos_close(Directory.NotesHandle);
        }
    }
}

// The notes of every record as version v writes them.
std::string version_note(int v) {
    char text[32];
    std::snprintf(text, sizeof text, "version %08d", v);
    return text;
}

TEST_F(StoreTest, SavesKilledAtRandomLeaveTheOldOrTheNewDatabaseWhole) {
    constexpr int Files_ = 4000, Kills = 15, NoteLength = 200;
    for (int i = 0; i < Files_; ++i)
        dir.write("F" + std::to_string(i) + ".TXT", "");
    std::mt19937 random(20240611);
    for (int kill_number = 0; kill_number < Kills; ++kill_number) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        if (pid == 0) {
            // Saves the whole table again and again, each time with every note changed.
            fresh_program();
            // Every other run as on a file system without unnamed files: then a kill leaves a
            // named temporary file behind, which the next listing must take away.
            dos_use_named_new_files(kill_number % 2 == 1);
            Directory.CurrentPath = dir.path;
            if (default_config() != ConfigResult::Done) _exit(1);
            Files.NoteSize = NoteLength;
            if (load_table_shown() != TableLoad::Loaded) _exit(1);
            for (int v = kill_number * 100000;; ++v) {
                std::string note = version_note(v);
                for (std::size_t r = 0; r < Files.EntryCount; ++r)
                    std::memcpy(Files.note(r), note.data(), note.size());
                if (!save_shown(0)) _exit(2);
                if (v == kill_number * 100000 && write(ready[1], "r", 1) != 1) _exit(3);
            }
        }
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1); // the first save is done
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saves failed: " << WEXITSTATUS(status);

        // One version, whole: the header, every record, every note alike.
        std::string data = text_decode(dir.read("TAMRO###.DB"));
        std::size_t record_size = NoteLength + NoteOffset;
        ASSERT_GE(data.size(), 2u);
        EXPECT_EQ(static_cast<std::uint8_t>(data[0]), NoteLength);
        ASSERT_EQ((data.size() - 2) % record_size, 0u) << "torn at kill " << kill_number;
        std::size_t records = (data.size() - 2) / record_size;
        EXPECT_GE(records, static_cast<std::size_t>(Files_));
        std::string first = data.substr(2 + NoteOffset, 16);
        EXPECT_EQ(first.substr(0, 8), "version ");
        for (std::size_t r = 0; r < static_cast<std::size_t>(Files_); ++r)
            ASSERT_EQ(data.substr(2 + r * record_size + NoteOffset, 16), first) << r;

        std::vector<DosEntry> entries;
        ASSERT_EQ(dos_find_files(entries), 0);
        for (const DosEntry &e : entries)
            ASSERT_NE(e.host_name.substr(0, 2), ".~") << e.host_name;
        EXPECT_EQ(temporary_names(dir.path), std::vector<std::string>{}); // the listing took them
    }
}

} // namespace
} // namespace tvx::test
