#pragma once
// The rules by which a note follows its file (store/notes_follow.h): which file an entry of the
// identity index or the lost-and-found saw, which entry a moved file's note comes from, and
// which note a file takes when its name and its identity disagree. They look at no file
// themselves: what they need from the disk is handed in.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/fs/file_identity.h"

namespace tvx {

// A file as the rules tell files apart: its device and inode, and its birth time (nanoseconds;
// 0 where the file system keeps none).
struct FollowFile {
    FileIdentity id;
    std::int64_t born = 0;
};

// Two birth times agree unless both are known and differ.
bool same_birth(std::int64_t a, std::int64_t b);
// An entry that saw `seen` saw this file: the same device and inode and, where both birth
// times are known, the same birth (an inode freed is soon another file's).
bool saw_file(const FollowFile &seen, const FollowFile &file);

// An index entry with a listed file's identity, as moved_from weighs it.
struct FollowSighting {
    FollowFile seen;
    std::int64_t time = 0; // when the entry was written
    bool own_path = false; // of the listed file's own path (directory and name)
};
// Where a listed file was last seen noted before it moved: of the entries (in the index's
// order, oldest first) of another path that saw this file, the newest (of equal times the
// later); none when any of their paths still holds the file, for then it is a second link, not
// a move. still_holds(i) says whether entry i's path holds the file now: it is asked of those
// entries only, in order, until one does.
std::optional<std::size_t> moved_from(std::span<const FollowSighting> entries,
                                      const FollowFile &file,
                                      const std::function<bool(std::size_t)> &still_holds);

// The lost-and-found's entry for a file that is back: of those (oldest first) that saw it, the
// newest, the last.
std::optional<std::size_t> back_from_lost(std::span<const FollowFile> seen, const FollowFile &file);

// Name against identity, for a listed file that has a note by its name: whether the index's
// newest entry of that name here saw another file (an identity known, not this file's). Only
// then does identity beat name: the note the index has for this file's own identity at a path
// it has left (moved_from), where there is one, replaces the note by name (two files swapped by
// name). under_name is empty when the index has no entry of the name here; the name's note
// stays then, as it does when that entry knew no identity or saw this very file.
bool name_saw_another_file(const std::optional<FollowFile> &under_name, const FollowFile &file);

} // namespace tvx

namespace tvx {

// Which note a listed file shows when its name and its identity may disagree.
enum class NoteChoice {
    ByName,           // the note its directory's database has under its name
    OwnFromElsewhere, // its own note, known by its identity (moved, renamed, kept as lost)
    None,             // neither: the name's note belongs to another file that is still there
};
struct NoteClaims {
    bool name_note = false;               // the database has a note under the file's name
    std::optional<FollowFile> under_name; // what the index last saw under that name here
    bool name_file_seen = false;          // that other file is still there to be seen
    bool own_elsewhere = false;           // this file's own note is known by its identity
};
// A note belongs to the file: the name's note stays with the name only when the index saw
// this file (or nothing known) under it, or when the file it saw is gone and this one brings
// no note of its own (an editor's write-and-rename, a download over it). A file with a note of
// its own never takes another's; the note it displaces goes to its file or the lost-and-found.
NoteChoice choose_note(const NoteClaims &claims, const FollowFile &file);

// A note that follows its file into a directory of a smaller note size is shown cut there and
// kept whole in the lost-and-found.
bool kept_whole_elsewhere(std::size_t note_length, int note_size);

} // namespace tvx
