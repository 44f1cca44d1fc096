#pragma once
// The host seam: the few questions the platform asks about the host that tests answer
// otherwise (a failing allocation or host call, a clock that does not sleep, a record of the
// beeps). It is a link-time seam. The program links host_seam_program.cpp, whose answers are
// the real host's (no fault, the real clock); that file is kept out of the platform library
// (CMakeLists.txt), so that every test, fuzz target and benchmark links its own answers
// instead, tests/support/host_faults.cpp, with the controls the tests turn. A binary that
// links neither fails to link. Nothing here is for the program to call but the platform.
#include <cstddef>
#include <cstdint>

namespace tvx {

// The host calls of the file services at which a fault may be met: open is the creation of a
// replace's new file, write any write (dos_write too), flush and rename those of a replace,
// read any dos_read.
enum DosFaultStep {
    DosFaultOpen,
    DosFaultWrite,
    DosFaultFlush,
    DosFaultRename,
    DosFaultRead,
    DosFaultSteps
};

} // namespace tvx

namespace tvx::seam {

// The virtual clock's milliseconds, which the timed waits move on instead of sleeping;
// nullptr: the real clock.
std::uint64_t *virtual_clock();
// Whether a request for size bytes of the failable allocator is refused (each call is one
// request; called from the listing's threads too).
bool refuse_allocation(std::size_t size);
// The errno the next host call of a step is to fail with, 0 for none; take: that call is now
// made, so the fault is used up.
int dos_fault(DosFaultStep step, bool take);
// The errno every comment call (user.xdg.comment) fails with, 0 for none (the listing's
// threads ask too).
int comment_fault();
// The buffer copy in place of the kernel's, and a new link then the old one's removal in place
// of the no-replace rename: the ways file systems without them are served.
bool copy_fallbacks();
// The new file of a replace gets its temporary name at once, as on a file system without
// unnamed files (O_TMPFILE).
bool named_new_files();
// The listing of the names alone (dos_list_names) fails as for lack of memory, so that every
// look-up of one note takes the whole load.
bool names_alone_refused();
// The directory of label links read in place of /dev/disk/by-label; nullptr for that one.
const char *label_directory();
// How long lp may take, 0 for PrinterTimeoutMs.
int printer_timeout_ms();
// A beep was sounded (the speaker's frequency).
void beeped(int frequency);
// A task on a thread of its own (platform/base/background.h) has done its work and is about to
// end: called on its thread, which a test may hold here.
void task_ending();
// The task's starter asks whether it has ended: called on the starter's thread before the
// answer, where a test that holds the task back lets it go.
void task_asked();

} // namespace tvx::seam
