// Copying a 1 GiB file with the Copy command beside `cp` on the same disk.
//
// BM_CopyBesideCp runs, in turn, a whole headless session that copies BIG.BIN to COPY.BIN with
// the Copy command, and `cp BIG.BIN CP.BIN` in the same directory, each from a warm page cache
// and after a sync. The time reported is the session's; cp_ms is cp's, and speed_vs_cp is cp's
// time over the session's (1.0: as fast as cp). Argument 0 copies with the kernel's copy, 1 with
// the 64 KiB buffer that file systems without it get.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/fs/dos_copy.h"
#include "support/headless.h"
#include "support/host_faults.h"
#include "support/test_support.h"

namespace {

constexpr std::size_t FileSize = std::size_t(1) << 30;

// The directory and its 1 GiB file of pseudo-random bytes, made once and kept.
std::string bench_directory() {
    const char *root = std::getenv("TAMROVEX_BENCH_DIR");
    std::string base = std::string(root && *root ? root : "/tmp/tamrovex-bench") + "/copy-1g";
    std::string marker = base + "/.complete";
    if (access(marker.c_str(), F_OK) == 0) return base;
    std::system(("rm -rf " + base + " && mkdir -p " + base).c_str());
    int fd = open((base + "/BIG.BIN").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    std::vector<std::uint64_t> chunk((std::size_t(1) << 20) / sizeof(std::uint64_t));
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (std::size_t done = 0; fd >= 0 && done < FileSize; done += chunk.size() * 8) {
        for (std::uint64_t &v : chunk) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            v = x;
        }
        if (write(fd, chunk.data(), chunk.size() * 8) < 0) break;
    }
    if (fd >= 0) close(fd);
    fd = open(marker.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd >= 0) close(fd);
    return base;
}

double seconds_of(const std::function<void()> &f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CopyBesideCp(benchmark::State &state) {
    std::string dir = bench_directory();
    if (chdir(dir.c_str()) != 0) state.SkipWithError("no directory");
    using namespace tvx::keys;
    std::vector<std::string> script = {Esc, "u", Down, Enter};
    for (char c : std::string("copy.bin"))
        script.push_back(std::string(1, c));
    script.push_back(Enter);
    // Warm the cache once, as both copies below then find it.
    std::system("cat BIG.BIN > /dev/null");
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        unlink("COPY.BIN");
        unlink("CP.BIN");
        sync();
        double t = seconds_of([&] {
            tvx::HeadlessTerminal &term = tvx::test::fresh_program(script);
            term.on_key_read = [&](std::size_t key, const tvx::ScreenSnapshot &) {
                if (key == 0) tvx::dos_copy_use_fallbacks(state.range(0) == 1);
            };
            tvx::run_program();
        });
        state.SetIterationTime(t);
        ours += t;
        sync();
        theirs += seconds_of([] { std::system("cp BIG.BIN CP.BIN"); });
        if (access("COPY.BIN", F_OK) != 0) state.SkipWithError("the copy was not made");
    }
    unlink("COPY.BIN");
    unlink("CP.BIN");
    double n = static_cast<double>(state.iterations());
    state.counters["cp_ms"] = theirs / n * 1000;
    state.counters["speed_vs_cp"] = theirs / ours;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize));
}
BENCHMARK(BM_CopyBesideCp)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
