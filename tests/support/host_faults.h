#pragma once
// The tests' side of the host seam (platform/base/host_seam.h): the answers the platform gets in a
// test binary, and the controls the tests turn. This file's .cpp takes the place of the
// program's src/platform/base/host_seam_program.cpp in every test, fuzz and benchmark binary; with
// nothing turned it answers as the program's does (no fault, the real clock, lp's standard
// time), so a test that turns nothing runs the program as it ships.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/host_seam.h"

namespace tvx {

// Memory: the next `after` requests succeed, the one after them fails, and every later one
// succeeds again. A negative value turns failing off (also mem_fail_size and mem_fail_always).
void mem_fail_after(int after);
// The next request of exactly `size` bytes fails (the others succeed): a box's backup, say,
// whatever else is allocated before it. 0 turns it off.
void mem_fail_size(std::size_t size);
// Every request fails while set (until mem_fail_after(-1)).
void mem_fail_always(bool on);

// Files: the next host call of a step fails with errno_value as the host would report it
// (ENOSPC on a write gives a short write; EROFS and EIO are critical errors); 0 cancels.
void dos_inject_error(DosFaultStep step, int errno_value);
void dos_inject_write_error(int errno_value); // dos_inject_error(DosFaultWrite, ...)
// Every comment call fails with errno_value (EOPNOTSUPP: a file system without extended
// attributes). 0 cancels.
void dos_inject_comment_error(int errno_value);
// The ways file systems without the kernel's copy and the no-replace rename are served.
void dos_copy_use_fallbacks(bool on);
// The new file of a replace gets its temporary name at once (no O_TMPFILE).
void dos_use_named_new_files(bool on);
// The listing of the names alone fails: every --note FILE takes the whole load.
void dos_refuse_names_alone(bool on);
// The directory of label links to read in place of /dev/disk/by-label ("" for it).
void dos_use_label_directory(const std::string &dir);

// Printer: how long lp may take (PrinterTimeoutMs unless set; 0 or less restores it).
void printer_set_timeout_ms(int ms);

// Clock: switches the virtual clock on or off; switching it on starts it at 0.
void clock_use_virtual(bool on);

// Sound: every beep since the last reset, by frequency.
const std::vector<int> &sound_beeps();
void sound_reset();

// The next task on a thread of its own (platform/base/background.h) is held back at the end of
// its work until its starter first asks whether it has ended; at that question at_question runs
// on the starter's thread (the test looks at the screen there), then the task ends. Empty: none
// is held.
void task_hold(std::function<void()> at_question);

// Everything above back to the program's answers.
void host_faults_reset();

} // namespace tvx
