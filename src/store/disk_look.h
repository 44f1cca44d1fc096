#pragma once
// How long a save waits for a notes file another program is writing, and how often it looks at
// it again meanwhile. A file is being written while a process holds it open for writing (a
// Samba client's put through smbd, `cp`, `cat >`, an editor writing in place), while it
// changes under a read, and, when it is suspicious (empty, shorter than the file loaded or last
// saved, or modified in the last two seconds), until it has stayed the same for a while.
namespace tvx {

// The wait for a file being written, on the program's clock, from the first look that found it
// so; then nothing is written over it and this side's notes go to a recovery file.
constexpr int WriterWaitMs = 5000;
// Between two looks (on the real clock; with the tests' virtual clock only that moves).
constexpr int LookPauseMs = 50;
// A suspicious file is stable when two looks this far apart see the same stamp and bytes and
// no writer holds it...
constexpr int SteadyMs = 50;
// ... or, where nothing can tell whether a writer holds it, when it has stayed so this long.
constexpr int SteadyUnknownMs = 500;
// A missing file is looked at once more, SteadyMs later (an editor's unlink, then create):
// still missing, it was deleted.

} // namespace tvx
