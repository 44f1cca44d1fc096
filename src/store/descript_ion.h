#pragma once
// descript.ion, the description file of several file managers and shells: one line a file,
// its name (in double quotes when it holds a space), a space and its description. Text after
// a Ctrl-D (04h) on a line belongs to other programs. The file is UTF-16 (LE or BE) after its
// byte order mark, UTF-8 (with or without a mark) when its bytes are, else code page 437; its
// lines end in CR LF, LF or CR. DOS readers stop at the first end-of-file mark (^Z).
//
// Other programs edit the file too, so neither side simply overwrites the other. The program
// remembers, in the user's state directory, the description each file's line and note agreed on
// after the last export or import. Where a note and its description differ, the side that
// changed since then wins; where both changed, or nothing is remembered, the side written last
// (descript.ion's time against the notes database's) wins, unless the caller prefers one side.
#include <cstddef>
#include <string>
#include <vector>

#include "store/notes_db.h"

namespace tvx {

extern const char DescriptFileName[]; // "descript.ion", for a new one

// Which side wins where a note and its description differ.
enum class DescriptPrefer { Later, Notes, Descript };

struct DescriptReport {
    std::size_t written = 0;        // export: notes written into lines (rewritten or new)
    std::size_t same = 0;           // export: lines that gave their note already
    std::size_t removed = 0;        // export: lines of cleared notes taken out
    std::size_t kept = 0;           // export: descriptions left; import: notes left
    std::size_t taken = 0, cut = 0; // import: descriptions taken, and of those cut
    std::size_t cleared = 0;        // import: notes cleared, their lines gone from descript.ion
    std::vector<std::string> said;  // "NAME: ...", in list order
    std::size_t problems = 0;       // of those, files left out or not written as they are
    std::string error;              // why nothing was done
    SaveOutcome save;               // import: the save of the notes taken (nobody asked)
    bool done = false;              // the file, or the notes, are written
};

// Writes (or updates) descript.ion in the current directory (the lower-case one where several
// spellings exist): the lines each reader takes for a noted file get its note (the first line
// naming the file, which DOS readers take, and the last naming it exactly, which file managers
// take); a file without a line gets a new one in list order, before the first end-of-file mark.
// A cleared note's line goes. The Ctrl-D tails, the other lines, the encoding, the line ends and
// the file's own spelling stay; a description that already gives the note is left as it is.
// Atomic. 0, or 1 when a note was left out or changed, or nothing was written.
int export_descript(DescriptReport &report, DescriptPrefer prefer = DescriptPrefer::Later);
// Takes the descriptions of listed files (cut to the NoteSize) where they differ from the notes
// and win, clears a note whose line another program removed, and saves the notes. 0, or 1 when
// a description was left out or the file or the save failed (report.save says why).
int import_descript(DescriptReport &report, DescriptPrefer prefer = DescriptPrefer::Later);

} // namespace tvx
