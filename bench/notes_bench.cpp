// What the note editor costs the terminal, and what the notes database costs at 100,000 files.
//
// BM_TerminalBytes reports, as counters, the bytes sent to the terminal in answer to one typed
// character, one line move, a one-line scroll and a page move. BM_Save and BM_Match time a
// save of every record and a match of a database of 100,000 records.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/fs/dosfs.h"
#include "platform/terminal/terminal.h"
#include "screen/video_setup.h"
#include "store/config_file.h"
#include "store/directory_state.h"
#include "store/file_table.h"
#include "store/notes_db.h"
#include "support/headless.h"
#include "support/test_support.h"

namespace {

std::string make_directory(const std::string &name, long files) {
    const char *root = std::getenv("TAMROVEX_BENCH_DIR");
    std::string base = std::string(root && *root ? root : "/tmp/tamrovex-bench") + "/" + name;
    std::string marker = base + "/.complete";
    if (access(marker.c_str(), F_OK) == 0) return base;
    std::system(("rm -rf " + base + " && mkdir -p " + base).c_str());
    for (long i = 0; i < files; ++i) {
        int fd = open((base + "/N" + std::to_string(i) + ".TXT").c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) close(fd);
    }
    int fd = open(marker.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) close(fd);
    return base;
}

void BM_TerminalBytes(benchmark::State &state) {
    std::string dir = make_directory("editor-100", 100);
    using namespace tvx::keys;
    // Key i is answered by the flush before key i + 1 is read.
    const std::vector<std::string> script = {"a",  "b",  Down, Down, Down, Down, Down,  Down, Down,
                                             Down, Down, Down, Down, Down, Down, Down,  Down, Down,
                                             Down, Down, Down, PgDn, Esc,  "q",  Enter, "n"};
    std::vector<std::size_t> at_read;
    for (auto _ : state) {
        if (chdir(dir.c_str()) != 0) state.SkipWithError("no directory");
        at_read.clear();
        tvx::HeadlessTerminal &term = tvx::test::fresh_program(script);
        term.on_key_read = [&](std::size_t, const tvx::ScreenSnapshot &) {
            at_read.push_back(term.bytes);
        };
        tvx::run_program();
    }
    auto answer = [&](std::size_t key) {
        return key + 1 < at_read.size() ? static_cast<double>(at_read[key + 1] - at_read[key]) : -1;
    };
    state.counters["first_typed_char"] = answer(0); // also turns the footer label to Esc-Exit
    state.counters["typed_char"] = answer(1);
    state.counters["line_move"] = answer(2);
    state.counters["scroll_line"] = answer(20); // the 19th Down moves the window
    state.counters["page_move"] = answer(21);
}
BENCHMARK(BM_TerminalBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

void prepare_table(long files) {
    std::string dir = make_directory("notes-" + std::to_string(files), files);
    if (chdir(dir.c_str()) != 0) return;
    tvx::test::fresh_program();
    tvx::default_config();
    tvx::video_setup();
    tvx::Files.NoteSize = 16;
    tvx::load_file_table();
    for (std::size_t i = 0; i < tvx::Files.EntryCount; ++i)
        tvx::Files.note(i)[0] = 'n';
}

void BM_Save(benchmark::State &state) {
    prepare_table(state.range(0));
    for (auto _ : state)
        tvx::save_notes(0);
    state.counters["records"] = static_cast<double>(tvx::Files.EntryCount);
}
BENCHMARK(BM_Save)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Match(benchmark::State &state) {
    prepare_table(state.range(0));
    tvx::save_notes(0);
    for (auto _ : state) {
        state.PauseTiming();
        if (tvx::Directory.NotesHandle > 0) tvx::dos_close(tvx::Directory.NotesHandle);
        tvx::Directory.NotesHandle = -1;
        tvx::open_notes_db();
        tvx::load_file_table();
        state.ResumeTiming();
        tvx::match_notes();
    }
    state.counters["records"] = static_cast<double>(tvx::Files.EntryCount);
}
BENCHMARK(BM_Match)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
