#pragma once
// Notes shared through the freedesktop comment attribute, user.xdg.comment, which follows its
// file through renames within a file system.
#include <cstddef>
#include <string>
#include <vector>

#include "store/descript_rules.h"

namespace tvx {

// Each listed file without a note takes its comment as its note (characters code page 437
// lacks as '?', cut to the NoteSize); the next save stores it. Nothing where the file system
// has no extended attributes.
void pick_up_comments();

struct CommentExport {
    std::size_t written = 0;           // notes written into comments
    std::size_t same = 0;              // comments that gave their note already
    std::size_t kept = 0;              // comments kept where they and the note differ
    std::size_t removed = 0;           // comments of notes cleared here, removed
    bool unsupported = false;          // the file system has no extended attributes
    std::vector<std::string> said;     // "NAME: ...": a comment kept or replaced, and why
    std::vector<std::string> failures; // "NAME: reason", the name escaped
};
// Writes each note into its file's comment, with the memory and the rules of descript.ion
// (store/descript_ion.h): where a note and its comment differ, the side that changed since the
// last export wins (a note cleared here removes its comment), else the side written later (the
// file's status change time against the notes database's), unless prefer says. A comment that
// already gives the note (one that was cut or changed when it was picked up) is left as it is.
// 0, or 1 when a note was not written.
int export_comments(CommentExport &result, DescriptPrefer prefer = DescriptPrefer::Later);

} // namespace tvx
