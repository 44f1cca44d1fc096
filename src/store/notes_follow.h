#pragma once
// Notes that follow their files. TAMRO###.DB knows a file only by its DOS name, so a file that
// another program renames or moves would lose its note. The user's state database
// (platform/state/state_db.h) keeps what brings it back: the identity index (each noted file's
// identity, path, DOS name and note, as last listed or saved) and the lost-and-found (the notes
// that had nowhere to go, whole). Nothing of it is written into the listed directory.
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
// What a load's look-ups would do in the current directory, told without the load: true when
// the index holds the directory as it is and nothing waits there, so that a load would follow
// no note, record nothing and say nothing. listing is the sum of follow_listed_part over the
// listed files (the program's own TAMRO###.* left out), records that of follow_record_part
// over the records a load's table would hold with a note (name field, NUL, note).
std::uint64_t follow_listed_part(const char *host_name, std::size_t length, std::uint64_t inode);
std::uint64_t follow_record_part(const std::uint8_t *name_field, const std::uint8_t *note,
                                 int note_size);
bool follow_index_holds(std::uint64_t listing, std::uint64_t records);
// After a save that changed one note (store/one_note.h) of a directory the index held as it is:
// what remember_saved_notes would record, the file's entry and the digest of listing and
// records as they are now.
void follow_one_saved(const std::string &dos_name, const std::string &host_name,
                      const std::uint8_t *field, const std::string &note, std::uint64_t listing,
                      std::uint64_t records);
// The count of the last load, which the full screen shows as "1015 - N Notes Followed Their
// Files !" (followed_message) once per load, and the script modes say on standard error.
std::size_t followed_at_last_load();
std::string followed_message(std::size_t count);
// The next load takes no note from elsewhere (the notes were all deleted on purpose).
void skip_following_once();
// At a save, before the database is replaced: a noted file renamed or moved since the load
// takes its note along by identity, and each record the save drops has its note placed or kept
// in the lost-and-found (committed before the save goes on). Where the state database cannot
// take them, the save keeps those records (follow_kept_count) instead.
void follow_before_save();
// The records of gone files the save writes back into the database (the state cannot keep
// them), each a whole record of the table's note size.
std::size_t follow_kept_count();
void follow_kept_record(std::size_t i, std::uint8_t *record);
// After a save of the listed directory: the index learns its noted files.
void remember_saved_notes();
// Once a run, where the state directory cannot be used: what to say (else "").
std::string follow_state_problem();
// Of the last load: notes that followed into a smaller note size, shown cut and kept whole.
std::size_t cut_at_last_load();
std::string cut_message(std::size_t count, int note_size);
// Utilities, Delete: the note of the record's file goes to the lost-and-found before the file
// does. 0 done (or nothing to keep), 1 it could not be kept.
int keep_deleted_note(const std::uint8_t *record);
// --lost --restore PATH TARGET: the note kept for PATH goes to the file TARGET (shown there at
// its next listing). 0 done; -1 none kept for PATH; 2 TARGET is not there; 1 failed.
int restore_lost_note(const std::string &path, const std::string &target);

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
// database cannot be read in full, is being written or cannot be replaced (read only): the
// note waits in the lost-and-found for the file's next load there, by any mode; 1 it could not
// be kept at all.
int carry_note_to_directory(const std::string &directory, const std::string &host_name,
                            const std::uint8_t *note);

void notes_follow_reset();

} // namespace tvx
