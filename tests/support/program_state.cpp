#include "support/program_state.h"

#include "app/program_reset.h"
#include "platform/clock.h"
#include "platform/dos_copy.h"
#include "platform/dos_file_info.h"
#include "platform/memory.h"

namespace tvx {

void reset_program_state() {
    reset_program();
    // The test controls back to the real host: allocations succeed, the clock is the real one,
    // the kernel's copy and rename, the disk labels of /dev/disk/by-label.
    mem_fail_after(-1);
    clock_use_virtual(false);
    dos_copy_use_fallbacks(false);
    dos_use_label_directory("");
}

} // namespace tvx
