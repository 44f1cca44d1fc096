#pragma once
// The start-up's load, made while the logo shows: begun on a thread of its own once the logo is
// drawn, it writes the store's records alone until it has ended, and what it would have shown
// meanwhile (the status box's steps, its messages, the critical-error box) is kept and shown in
// its order once the logo has gone, over the main screen, as a load in the open shows it.
#include "store/directory_load.h"

namespace tvx {

// Begins the load (the logo's LogoCover::begin); with no thread to be had, nothing is begun and
// show_startup_load makes the load itself.
void begin_startup_load();
// Whether the load has ended, waiting up to wait_ms for it (-1: until it has); true when none was
// begun (the logo's LogoCover::ended).
bool startup_load_ended(int wait_ms);
// Takes the load's results once it has ended, and shows what it kept in its order, then its
// outcome; a load not begun is made here, in the open. Called after the main screen is drawn.
LoadOutcome show_startup_load();

} // namespace tvx
