// Scan and sort of a directory of 1,000, 10,000 and 100,000 files (load_file_table: listing,
// DOS names, name fields, sort), as the program does it at start-up.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench_files.h"
#include "platform/terminal/terminal.h"
#include "screen/video_setup.h"
#include "store/config_file.h"
#include "store/file_table.h"
#include "support/headless.h"
#include "support/test_support.h"

namespace {

// Directories are made once per size and kept for bench/run.sh to time `ls -lU` on.
std::string bench_directory(long files) {
    const char *root = std::getenv("TAMROVEX_BENCH_DIR");
    std::string base = std::string(root && *root ? root : "/tmp/tamrovex-bench") + "/files-" +
                       std::to_string(files);
    if (tvx::bench::make_bench_files(files, base) != 0) return "";
    return base;
}

void BM_ScanAndSort(benchmark::State &state) {
    std::string dir = bench_directory(state.range(0));
    tvx::test::fresh_program();
    tvx::default_config();
    tvx::video_setup();
    tvx::Files.NoteSize = 16;
    if (chdir(dir.c_str()) != 0) state.SkipWithError("no directory");
    for (auto _ : state) {
        if (tvx::load_file_table() != tvx::TableLoad::Loaded) state.SkipWithError("scan failed");
        benchmark::DoNotOptimize(tvx::Files.storage);
    }
    state.counters["files"] = static_cast<double>(tvx::Files.EntryCount);
}
BENCHMARK(BM_ScanAndSort)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
