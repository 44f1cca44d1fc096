/*
 * Holds the switches that tests turn and answers the platform's questions from them. The setters
 * write the shared Faults record and the functions in seam read it; a countdown or size refusal
 * and a taken step fault clear themselves, while the other settings stay until changed. Hold works
 * apart from that: task_ending and task_asked meet on its lock, so that a test can look while a
 * task waits at its end. host_faults_reset returns both records to idle.
 */
#include "support/host_faults.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tvx {
namespace {

struct HostFaults {
    // The listing allocates and reads comments on threads of its own too.
    std::atomic<int> fail_countdown = -1;
    std::atomic<bool> fail_every = false;
    std::atomic<std::size_t> fail_size = 0;
    std::atomic<int> comment_errno = 0;
    int injected[DosFaultSteps] = {};
    bool copy_fallbacks = false;
    bool named_new_files = false;
    bool names_alone_refused = false;
    std::string label_directory;
    int printer_timeout_ms = 0;
    bool virtual_clock = false;
    std::uint64_t virtual_now = 0;
    std::vector<int> beeps;
};
HostFaults Faults;

// A task held back at its end (task_hold): the task's thread and its starter's meet here.
struct TaskHold {
    std::mutex lock;
    std::condition_variable changed;
    std::function<void()> at_question;
    bool at_end = false; // the task waits at its end
    bool let_go = false;
};
TaskHold Hold;

} // namespace

void mem_fail_after(int after) {
    Faults.fail_countdown = after;
    // A count of 0 or more leaves the size and every-request refusals as they are; only a negative
    // one switches off all three.
    if (after < 0) {
        Faults.fail_every = false;
        Faults.fail_size = 0;
    }
}

void mem_fail_size(std::size_t size) {
    Faults.fail_size = size;
}

void mem_fail_always(bool on) {
    Faults.fail_every = on;
}

void dos_inject_error(DosFaultStep step, int errno_value) {
    Faults.injected[step] = errno_value;
}

void dos_inject_write_error(int errno_value) {
    dos_inject_error(DosFaultWrite, errno_value);
}

void dos_inject_comment_error(int errno_value) {
    Faults.comment_errno = errno_value;
}

void dos_copy_use_fallbacks(bool on) {
    Faults.copy_fallbacks = on;
}

void dos_use_named_new_files(bool on) {
    Faults.named_new_files = on;
}

void dos_refuse_names_alone(bool on) {
    Faults.names_alone_refused = on;
}

void dos_use_label_directory(const std::string &dir) {
    Faults.label_directory = dir;
}

void printer_set_timeout_ms(int ms) {
    Faults.printer_timeout_ms = ms > 0 ? ms : 0;
}

void clock_use_virtual(bool on) {
    Faults.virtual_clock = on;
    Faults.virtual_now = 0;
}

const std::vector<int> &sound_beeps() {
    return Faults.beeps;
}

void sound_reset() {
    Faults.beeps.clear();
}

void task_hold(std::function<void()> at_question) {
    const std::lock_guard<std::mutex> hold(Hold.lock);
    Hold.at_question = std::move(at_question);
    // A flag left from an earlier task would let task_asked go on before the new task has reached
    // its end.
    Hold.at_end = false;
    Hold.let_go = false;
}

void host_faults_reset() {
    task_hold({});
    mem_fail_after(-1);
    for (int &e : Faults.injected)
        e = 0;
    Faults.comment_errno = 0;
    Faults.copy_fallbacks = false;
    Faults.named_new_files = false;
    Faults.names_alone_refused = false;
    Faults.label_directory.clear();
    Faults.printer_timeout_ms = 0;
    clock_use_virtual(false);
    sound_reset();
}

namespace seam {

std::uint64_t *virtual_clock() {
    // The caller gets the counter itself, so it can move the time on as well as read it.
    return Faults.virtual_clock ? &Faults.virtual_now : nullptr;
}

bool refuse_allocation(std::size_t size) {
    // A request refused here or by size does not use up the countdown. After mem_fail_after(2) the
    // count goes 2, 1, 0 over two successes; the third request is refused and sets it to -1, which
    // is off.
    if (Faults.fail_every) return true;
    if (Faults.fail_size != 0 && size == Faults.fail_size) {
        Faults.fail_size = 0;
        return true;
    }
    if (Faults.fail_countdown == 0) {
        Faults.fail_countdown = -1;
        return true;
    }
    if (Faults.fail_countdown > 0) --Faults.fail_countdown;
    return false;
}

int dos_fault(DosFaultStep step, bool take) {
    int e = Faults.injected[step];
    // Without take the fault is only looked at and stays armed for a later call.
    if (take) Faults.injected[step] = 0;
    return e;
}

int comment_fault() {
    return Faults.comment_errno;
}

bool copy_fallbacks() {
    return Faults.copy_fallbacks;
}

bool named_new_files() {
    return Faults.named_new_files;
}

bool names_alone_refused() {
    return Faults.names_alone_refused;
}

const char *label_directory() {
    return Faults.label_directory.empty() ? nullptr : Faults.label_directory.c_str();
}

int printer_timeout_ms() {
    return Faults.printer_timeout_ms;
}

void beeped(int frequency) {
    Faults.beeps.push_back(frequency);
}

void task_ending() {
    std::unique_lock<std::mutex> hold(Hold.lock);
    if (!Hold.at_question) return;
    Hold.at_end = true;
    Hold.changed.notify_all();
    // The wait gives up the lock, which lets the starter in to see at_end. If let_go is already
    // set, the task passes straight through.
    Hold.changed.wait(hold, [] { return Hold.let_go; });
}

void task_asked() {
    std::unique_lock<std::mutex> hold(Hold.lock);
    if (!Hold.at_question || Hold.let_go) return;
    Hold.changed.wait(hold, [] { return Hold.at_end; });
    // The task waits for its answer; the test looks meanwhile.
    std::function<void()> look = std::move(Hold.at_question);
    // A moved-from std::function has no specified state. The empty lambda keeps at_question
    // non-empty, which marks the hold as in force, and the test's function cannot run twice.
    Hold.at_question = [] {};
    // The test's code runs unlocked, because std::mutex is not recursive and a call from there
    // back into the hold would deadlock.
    hold.unlock();
    look();
    hold.lock();
    Hold.let_go = true;
    Hold.changed.notify_all();
}

} // namespace seam
} // namespace tvx
