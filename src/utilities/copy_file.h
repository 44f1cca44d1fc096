#pragma once
// Utilities, Copy Selected File: the checks of the target, the copy of the bytes and the
// copy's record with the source's note.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fs/owners.h"
#include "utilities/new_file_name.h"

namespace tvx {

// Where the kernel cannot copy between the two files, the bytes go through a buffer of this
// size: large enough for the disk's speed, small enough to stay in the processor's cache.
constexpr std::size_t CopyBufferSize = 64 * 1024;

enum class CopyTarget {
    New,      // no file has the name
    Existing, // a file that the copy may replace, once the user says so
    Refused,  // not a DOS name, the source itself, a directory not there, or a file that
              // cannot be written (read-only)
};
// Whether the typed name may be copied to. target gets the host path: the file the typed name
// finds, or the new name in upper case.
CopyTarget copy_target_of(const std::string &source, const NewFileName &name, std::string &target);

enum class CopyResult {
    Done,             // the copy stands under the target's name
    SourceUnreadable, // the source cannot be opened
    TargetRefused,    // the target cannot be made, written or given its name
    DiskFull,
    ReadFailed, // the source cannot be read to its end
};
// Writes the source's bytes beside the target and puts them in place (over an existing file
// only when replace); nothing is left on disk unless Done. buffer holds CopyBufferSize bytes.
CopyResult copy_file_bytes(const std::string &source, const std::string &target, bool replace,
                           const MemBlock &buffer);

enum class CopyRecord {
    Carried,    // the copy stands in another directory: its database has the source's note
    Waits,      // the same, but that database could not take the note (held by another
                // program, read only, damaged, being written): the lost-and-found keeps it
                // for the file's next load there
    NotCarried, // the same, but the note could not be kept at all
    Added,      // a record of the copy's own with the source's note, the table to sort again
    NoMemory,   // no room for the copy's record
};
// The copy's note, after the copy of the bytes to target under the typed name.
CopyRecord record_copy(const std::uint8_t *source_record, const NewFileName &name,
                       const std::string &target);

} // namespace tvx
