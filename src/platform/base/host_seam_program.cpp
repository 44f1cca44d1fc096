// The program's answers to the host seam (platform/base/host_seam.h): the real host, no fault.
// Linked into the program alone; tests link tests/support/host_faults.cpp instead.
#include <cstddef>
#include <cstdint>

#include "platform/base/host_seam.h"

namespace tvx::seam {

std::uint64_t *virtual_clock() {
    return nullptr;
}

bool refuse_allocation(std::size_t) {
    return false;
}

int dos_fault(DosFaultStep, bool) {
    return 0;
}

int comment_fault() {
    return 0;
}

bool copy_fallbacks() {
    return false;
}

bool named_new_files() {
    return false;
}

bool names_alone_refused() {
    return false;
}

const char *label_directory() {
    return nullptr;
}

int printer_timeout_ms() {
    return 0;
}

void beeped(int) {}

void task_ending() {}

void task_asked() {}

} // namespace tvx::seam
