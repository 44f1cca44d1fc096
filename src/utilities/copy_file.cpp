/*
 * Copies a file in three steps, in this order: copy_target_of checks the typed name and yields the
 * host path, copy_file_bytes writes the bytes to that path, and record_copy then gives the copy
 * its note. Only the last step touches the file table or another directory's notes. Each reports
 * its outcome as an enum value for the caller to act on.
 */
#include "utilities/copy_file.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/fs/dos_copy.h"
#include "platform/fs/dosfs.h"
#include "platform/fs/file_identity.h"
#include "store/config_block.h"
#include "store/file_table.h"
#include "store/name_sort.h"
#include "store/notes_follow.h"

namespace tvx {

CopyTarget copy_target_of(const std::string &source, const NewFileName &name, std::string &target) {
    // The order matters: resolving fills target, which the same-file test then compares with the
    // source.
    if (!name.valid || dos_resolve_typed(name.directory + name.name, target) == 1 ||
        dos_same_file(source, target))
        return CopyTarget::Refused;
    if (!dos_file_exists(target)) return CopyTarget::New;
    // A file that cannot be opened for writing (read-only) cannot be overlaid.
    DosHandle existing(dos_open(target, DosReadWriteMode));
    return existing ? CopyTarget::Existing : CopyTarget::Refused;
}

CopyResult copy_file_bytes(const std::string &source, const std::string &target, bool replace,
                           const MemBlock &buffer) {
    DosHandle from(dos_open(source, DosReadOnlyMode));
    if (!from) return CopyResult::SourceUnreadable;
    DosCopyTarget to;
    if (to.begin(target, from.get()) != 0) return CopyResult::TargetRefused;
    switch (dos_copy_contents(from.get(), to.handle(), buffer.get(), buffer.size())) {
    case DosCopyDone: break;
    case DosCopyDiskFull: return CopyResult::DiskFull;
    case DosCopyWriteFailed: return CopyResult::TargetRefused;
    case DosCopyReadFailed: return CopyResult::ReadFailed;
    }
    // Reached only after a complete copy, so a partial one never takes the target's name.
    return to.install(replace) == 0 ? CopyResult::Done : CopyResult::TargetRefused;
}

CopyRecord record_copy(const std::uint8_t *source_record, const NewFileName &name,
                       const std::string &target) {
    // A copy in another directory takes the note into that directory's database.
    std::string directory, host_name;
    split_host_path(target, directory, host_name);
    // For another directory the function ends inside this switch, and the table in memory gets no
    // record.
    if (!is_current_directory(directory))
        switch (carry_note_to_directory(directory, host_name, source_record + NoteOffset)) {
        case 0: return CopyRecord::Carried;
        case -1: return CopyRecord::Waits;
        default: return CopyRecord::NotCarried;
        }
    // The new record carries the source's note, taken before the table moves.
    std::array<std::uint8_t, MaxNoteSize> note{};
    std::memcpy(note.data(), source_record + NoteOffset, static_cast<std::size_t>(Files.NoteSize));
    // source_record may point into the table, so it is not read after this call.
    std::uint8_t *added = append_file_record();
    if (!added) return CopyRecord::NoMemory;
    std::memcpy(added, name.field, NameFieldSize);
    // The zero byte ends the name field; the note starts at NoteOffset.
    added[NameFieldSize] = 0;
    std::memcpy(added + NoteOffset, note.data(), static_cast<std::size_t>(Files.NoteSize));
    return CopyRecord::Added;
}

} // namespace tvx
