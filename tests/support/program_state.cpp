#include "support/program_state.h"

#include "app/program_reset.h"
#include "support/host_faults.h"

namespace tvx {

void reset_program_state() {
    reset_program();
    // The test controls back to the real host: allocations succeed, the clock is the real one,
    // no faults injected, the kernel's copy and rename, the disk labels of /dev/disk/by-label.
    host_faults_reset();
}

} // namespace tvx
