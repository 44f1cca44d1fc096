// The printer device over an `lp` stand-in: what reaches lp, and every way a spooler can fail.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/critical.h"
#include "platform/printer/printer.h"
#include "platform/terminal/terminal.h"
#include "support/fake_lp.h"
#include "support/host_faults.h"
#include "support/test_support.h"

namespace tvx::test {
namespace {

// The codes the critical hook was called with, in order. It is global because the hook captures
// nothing.
std::vector<int> Raised;

struct Printer : ::testing::Test {
    void SetUp() override {
        printer_reset();
        host_faults_reset();
        critical_reset();
        Raised.clear();
        critical_set_hook([](int code) { Raised.push_back(code); });
    }
    void TearDown() override {
        printer_reset();
        host_faults_reset();
        critical_reset();
    }
};

// Every byte value, over and over, written one byte a call as the report is.
std::string all_bytes(std::size_t n) {
    std::string s(n, '\0');
    // As 7 is odd, each full run of 256 bytes holds every value once, and i / 256 shifts each run
    // by one: byte 0 is 0, byte 1 is 7, byte 256 is 1. A lost or repeated run therefore shows.
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return s;
}

// Goes on after a failure, so the sum counts the bytes refused.
int write_bytewise(const std::string &bytes) {
    int failed = 0;
    for (char c : bytes)
        failed += printer_write(&c, 1);
    return failed;
}

// ECHILD means no child at all. A child still running would give 0, and one ended but not reaped
// would give its pid.
bool no_child_left() {
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// With a null new action sigaction only reads the current one, so the handler can be compared
// before and after a job.
void (*sigpipe_handler())(int) {
    struct sigaction sa {};
    sigaction(SIGPIPE, nullptr, &sa);
    return sa.sa_handler;
}

struct SpoolerCase {
    const char *name;
    std::string behaviour; // shell text after the arguments are recorded
    // 200000 is more than a Linux pipe holds by default, so the writer has to wait for a reader;
    // 10 or 1000 bytes fit, and a failure can wait until the job's end.
    std::size_t bytes;
    int end_result;
    bool raised; // one "not ready", else none
};

// Defined ahead of Cases, whose strings are built from it: objects in one file are initialised in
// order of definition.
const std::string Records = FakeLp::Records;

// clang-format off
const SpoolerCase Cases[] = {
    {"TakesTheWholeJob",       Records,                         200000, 0, false},
    {"FailsAfterReading",      Records + "; exit 1",            1000,   1, true},
    {"FailsWithoutReading",    "exit 1",                        200000, 1, true},
    {"ClosesItsInput",         "exec sleep 20 <&-",             200000, 1, true},
    {"HangsWithoutReading",    "exec sleep 20",                 200000, 1, true},
    {"HangsAfterReading",      Records + "; exec sleep 20",     10,     1, true},
    {"KilledBySignal",         Records + "; kill -9 $$",        10,     1, true},
};
// clang-format on

struct Spooler : Printer, ::testing::WithParamInterface<SpoolerCase> {};

TEST_P(Spooler, OneJobOneResultAndNothingLeftBehind) {
    const SpoolerCase &c = GetParam();
    FakeLp lp(c.behaviour);
    printer_set_timeout_ms(300);
    auto handler = sigpipe_handler();
    auto start = std::chrono::steady_clock::now();
    std::string bytes = all_bytes(c.bytes);

    write_bytewise(bytes);
    EXPECT_EQ(printer_end_job(), c.end_result);

    // The hanging spoolers sleep 20 s: well below that, and well above a busy machine's delays.
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(Raised, c.raised ? std::vector<int>{CriticalNotReady} : std::vector<int>{});
    EXPECT_EQ(lp.jobs(), 1);
    EXPECT_EQ(lp.args(1), "-o\nraw\n");
    if (!c.raised) {
        EXPECT_EQ(lp.data(1), bytes);
    }
    EXPECT_TRUE(no_child_left());
    EXPECT_EQ(sigpipe_handler(), handler);
}

INSTANTIATE_TEST_SUITE_P(Cases, Spooler, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The end that a terminating signal asks for, as the terminal's handler asks for it.
void on_alarm(int) {
    terminal_request_termination();
}

TEST_F(Printer, ASignalDuringAWaitGivesTheJobUpAtOnceWithoutACriticalError) {
    struct Case {
        const char *name;
        std::string behaviour;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"WaitingForRoomInThePipe", "exec sleep 20", 200000},
        {"WaitingForLpToEnd", Records + "; exec sleep 20", 10},
    };
    struct sigaction sa {
    }, old{};
    sa.sa_handler = on_alarm;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, &old);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        terminal_reset();
        Raised.clear();
        FakeLp lp(c.behaviour);
        auto start = std::chrono::steady_clock::now();
        itimerval timer{{0, 0}, {0, 300000}};
        setitimer(ITIMER_REAL, &timer, nullptr);
        write_bytewise(all_bytes(c.bytes));
        EXPECT_EQ(printer_end_job(), -1);
        // lp's own timeout is 20 s; this bound is far below it and far above a busy machine's
        // delays.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
        EXPECT_EQ(Raised, std::vector<int>{});
        EXPECT_TRUE(no_child_left());
        // The next job starts clean.
        terminal_reset();
        printer_set_timeout_ms(300);
        EXPECT_EQ(printer_write("x", 1), 0);
        EXPECT_EQ(printer_end_job(), 1); // this lp hangs too: the timeout, raised
        EXPECT_EQ(Raised, std::vector<int>{CriticalNotReady});
        printer_reset();
        host_faults_reset();
    }
    sigaction(SIGALRM, &old, nullptr);
    terminal_reset();
}

// An empty write must not start lp, and ending a job that never began is a success.
TEST_F(Printer, ACommandThatSendsNothingStartsNoJob) {
    FakeLp lp;
    EXPECT_EQ(printer_write("", 0), 0);
    EXPECT_EQ(printer_end_job(), 0);
    EXPECT_EQ(lp.jobs(), 0);
    EXPECT_TRUE(Raised.empty());
}

TEST_F(Printer, EachJobIsAnLpOfItsOwn) {
    FakeLp lp;
    printer_write("first", 5);
    EXPECT_EQ(printer_end_job(), 0);
    printer_write("second", 6);
    EXPECT_EQ(printer_end_job(), 0);
    EXPECT_EQ(lp.jobs(), 2);
    EXPECT_EQ(lp.data(1), "first");
    EXPECT_EQ(lp.data(2), "second");
}

TEST_F(Printer, NoSpoolerIsNotReadyAtTheFirstByteAndOnceAJob) {
    TempDir empty; // PATH with no lp in it
    const char *path = std::getenv("PATH");
    // Copied because the later setenv may invalidate the pointer getenv gave.
    std::string old = path ? path : "";
    setenv("PATH", empty.path.c_str(), 1);

    EXPECT_EQ(printer_write("a", 1), 1);
    EXPECT_EQ(Raised.size(), 1u);
    // One failure for each of the 19 characters, yet Raised still holds the single code from the
    // first byte.
    EXPECT_EQ(write_bytewise("the rest of the job"), 19);
    EXPECT_EQ(printer_end_job(), 1);
    EXPECT_EQ(Raised, std::vector<int>{CriticalNotReady});
    // The next command tries again, and fails again, once.
    EXPECT_EQ(printer_write("b", 1), 1);
    EXPECT_EQ(printer_end_job(), 1);
    EXPECT_EQ(Raised.size(), 2u);

    setenv("PATH", old.c_str(), 1);
}

TEST_F(Printer, AnLpInTheListedDirectoryIsNeverRun) {
    // A relative entry of PATH would find this lp in the current directory.
    TempDir listed;
    listed.write("lp", "#!/bin/sh\ntouch ran\ncat >/dev/null\n");
    chmod(listed.sub("lp").c_str(), 0755);
    const char *path = std::getenv("PATH");
    std::string old = path ? path : "";
    // All three entries are relative: ".", an empty one, which also means the current directory,
    // and "bin".
    setenv("PATH", ".::bin", 1);

    // Failing on the first byte shows that no lp was started; one that had started would leave
    // room for it in the pipe.
    EXPECT_EQ(printer_write("a", 1), 1);
    EXPECT_EQ(printer_end_job(), 1);
    EXPECT_EQ(Raised, std::vector<int>{CriticalNotReady});
    EXPECT_FALSE(listed.exists("ran"));

    setenv("PATH", old.c_str(), 1);
}

} // namespace
} // namespace tvx::test
