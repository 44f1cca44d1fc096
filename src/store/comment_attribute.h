#pragma once
// Notes shared through the freedesktop comment attribute, user.xdg.comment, which follows its
// file through renames within a file system.
#include <cstddef>
#include <string>
#include <vector>

namespace tvx {

// Each listed file without a note takes its comment as its note (characters code page 437
// lacks as '?', cut to the NoteSize); the next save stores it. Nothing where the file system
// has no extended attributes.
void pick_up_comments();

struct CommentExport {
    std::size_t written = 0;           // noted files whose comment now holds their note
    bool unsupported = false;          // the file system has no extended attributes
    std::vector<std::string> failures; // "NAME: reason", the name escaped
};
// Writes each note into its file's comment. A comment that already gives the note (one that
// was cut or changed when it was picked up) is left as it is. 0, or 1 when a note was not
// written.
int export_comments(CommentExport &result);

} // namespace tvx
