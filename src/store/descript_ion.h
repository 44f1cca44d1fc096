#pragma once
// descript.ion, the description file of several file managers and shells: one line a file,
// its name (in double quotes when it holds a space), a space and its description. Text after
// a Ctrl-D (04h) on a line belongs to other programs. The file is UTF-16 (LE or BE) after its
// byte order mark, UTF-8 (with or without a mark) when its bytes are, else code page 437; its
// lines end in CR LF, LF or CR. DOS readers stop at the first end-of-file mark (^Z).
//
// Other programs edit the file too, so neither side simply overwrites the other. The program
// remembers, in the user's state directory, what each file's note and its lines agreed on after
// the last export or import, for each spelling of the file (descript.ion, DESCRIPT.ION), and the
// notes this program cleared since. Where a note and its description differ, the side that
// changed since then wins (store/descript_rules.h); where both changed, or nothing is
// remembered, the side written last (descript.ion's time against the notes database's) wins,
// unless the caller prefers one side. The file is read as a stream, a line at a time.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "store/descript_rules.h"
#include "store/notes_db.h"

namespace tvx {

extern const char DescriptFileName[]; // "descript.ion", for a new one

// What one file's note and the other program's text agreed on after the last exchange.
struct Agreed {
    std::string note;         // the note's text (code page 437, trailing blanks aside)
    std::string first, exact; // the descriptions (host text) of the lines readers take, or the
                              // comment (first)
    bool first_line = false, exact_line = false; // whether each was there
    bool cleared_here = false;                   // this program cleared the note since
};
// The memory of a directory's exchanges: of descript.ion by its spelling, then by host name
// (a spelling "*": an older memory's, for whichever spelling is read next); of user.xdg.comment
// by host name.
struct ExchangeMemory {
    std::string in_force; // the spelling of descript.ion at the last export or import
    std::map<std::string, std::map<std::string, Agreed>> descript;
    std::map<std::string, Agreed> comments;
};
// Whether a note (its bytes, trailing blanks aside) changed here since the agreement: its text
// (a note size changed since cuts or pads it, and changes nothing), or this program cleared it.
bool note_changed_since(const Agreed &agreed, const std::string &note);
// Whether it is blank while the agreed note was not, and this program did not clear it: the
// database lost it (deleted, cut short).
bool note_lost_since(const Agreed &agreed, const std::string &note);
ExchangeMemory read_memory();
// 0, or 1 with errno set.
int write_memory(const ExchangeMemory &memory);
// A save cleared the notes of these files (host names) here: their agreements say so, so that
// the next export takes their lines (their comments) away. A note gone with its database is
// never one of them.
void remember_notes_cleared(const std::vector<std::string> &host_names);
// The program renamed a file of the current directory: its lines in descript.ion (the spelling
// in force) name it by its new name, as file managers move them, and the memory follows.
// 0, or 1 when descript.ion could not be rewritten (its old lines stay).
int descript_file_renamed(const std::string &old_host, const std::string &old_dos,
                          const std::string &new_host, const std::string &new_dos);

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
    bool no_memory = false;         // nothing was done for want of memory
    SaveOutcome save;               // import: the save of the notes taken (nobody asked)
    bool done = false;              // the file, or the notes, are written
};

// Writes (or updates) descript.ion in the current directory (the spelling in force,
// spelling_in_force): the lines each reader takes for a noted file get its note (the first line
// naming the file, which DOS readers take, and the last naming it exactly, which file managers
// take); a file without a line gets a new one in list order, before the first end-of-file mark.
// A note cleared here takes its lines away. The Ctrl-D tails (as bytes), the other lines, the
// encoding, the line ends, the separator after each name and the file's own spelling and extended
// attributes stay; a description that already gives the note, or that nobody changed, is left as
// it is.
// Atomic. 0, or 1 when a note was left out or changed, or nothing was written.
int export_descript(DescriptReport &report, DescriptPrefer prefer = DescriptPrefer::Later);
// Takes the descriptions of listed files (cut to the NoteSize) where they differ from the notes
// and win, clears a note whose line another program removed, and saves the notes. 0, or 1 when
// a description was left out or the file or the save failed (report.save says why).
int import_descript(DescriptReport &report, DescriptPrefer prefer = DescriptPrefer::Later);

} // namespace tvx
