#pragma once
// descript.ion, the description file of several file managers and shells: one line a file,
// its name (in double quotes when it holds a space), a space and its description. Text after
// a Ctrl-D (04h) on a line belongs to other programs. The file is UTF-8 (with or without a
// byte order mark) when its bytes are, else code page 437; its line ends are CR LF or LF.
#include <cstddef>
#include <string>
#include <vector>

namespace tvx {

extern const char DescriptFileName[]; // "descript.ion", for a new one

struct DescriptReport {
    std::size_t written = 0;           // export: noted files the file describes
    std::size_t taken = 0, cut = 0;    // import: descriptions taken, and of those cut
    std::vector<std::string> problems; // "NAME: why", one for each file left out
    std::string error;                 // why nothing was done
    bool done = false;                 // the file, or the notes, are written
};

// Writes (or updates) descript.ion in the current directory: each noted file's line gets its
// note, a new line in list order when it has none; the Ctrl-D tails, the other lines, the
// encoding, the line ends and the file's own spelling stay; a description that already gives
// the note is left as it is. Atomic. 0, or 1 when a note was left out or nothing was written.
int export_descript(DescriptReport &report);
// Takes the descriptions of listed files that have no note (cut to the NoteSize) and saves the
// notes. 0, or 1 when a description was left out or the file or the save failed.
int import_descript(DescriptReport &report);

} // namespace tvx
