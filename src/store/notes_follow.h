#pragma once
// Notes that follow their files. TAMRO###.DB knows a file only by its DOS name, so a file that
// another program renames or moves would lose its note. Beside the databases, in the user's
// state directory, two files keep what is needed to bring it back:
// - the identity index ("follow/notes-index"): for each noted file seen at a save, its device and
//   inode, this machine's name, its directory, its host name, its name field and its note;
// - the lost-and-found ("follow/notes-lost"): the notes of the records a save dropped because their
//   file was not there, with the file's last path, identity and the time.
// Each is capped (the oldest entries go first), replaced whole and changed under a lock, and
// nothing of it is written into the listed directory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

// At a load, before the stored records are matched by name: forgets the last load's records.
void begin_matching_notes();
// A stored record that named no listed file: kept until the next save, which hands its note to
// the lost-and-found unless it went with its file.
void keep_unmatched_record(const std::uint8_t *name_field, const std::uint8_t *note, int size);
// At a load, after the match by name: the notes of files moved or renamed by any program come
// along, and those of files back from the lost-and-found. How many did.
std::size_t follow_moved_notes();
// The count of the last load, which the full screen shows as "1015 - N Notes Followed Their
// Files !" (followed_message) once per load, and the script modes say on standard error.
std::size_t followed_at_last_load();
std::string followed_message(std::size_t count);
// The next load takes no note from elsewhere (the notes were all deleted on purpose).
void skip_following_once();
// After a save of the listed directory: the index learns its noted files, the lost-and-found
// the notes of the records the save dropped.
void remember_saved_notes();

struct LostNote {
    std::string path; // the file's last host path
    std::string note; // code page 437 bytes, trailing blanks dropped
    std::int64_t time = 0;
};
// The notes of the lost-and-found of this user, oldest first. 0, or 1 when it cannot be read.
int read_lost_notes(std::vector<LostNote> &out);
// Lets the notes kept for that path go: 0 done, -1 none was kept for it, 1 the file could not
// be written.
int forget_lost_note(const std::string &path);

// A file copied or renamed into another directory takes its note there: a record of the DOS
// name the file has there and the note (NoteSize bytes) goes into that directory's database,
// under its lock, written whole. 0 done; -1 another program lists that directory, or its
// database cannot be read in full: the note waits in the lost-and-found for the file's next
// load there; 1 it could not be kept at all.
int carry_note_to_directory(const std::string &directory, const std::string &host_name,
                            const std::uint8_t *note);

void notes_follow_reset();

} // namespace tvx
