#include "utilities/rename_file.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/fs/dos_copy.h"
#include "platform/fs/dosfs.h"
#include "platform/fs/file_identity.h"
#include "store/config_block.h"
#include "store/descript_ion.h"
#include "store/file_table.h"
#include "store/name_sort.h"
#include "store/notes_follow.h"
#include "utilities/selected_file.h"

namespace tvx {

RenameResult rename_record_file(std::uint8_t *record, const NewFileName &name) {
    const std::string old_dos = record_dos_name(record);
    std::string old_host, old_directory, old_name;
    dos_resolve_typed(old_dos, old_host);
    split_host_path(old_host, old_directory, old_name);
    if (!name.valid || dos_rename_no_replace(old_dos, name.directory + name.dos_name) != 0)
        return RenameResult::Refused;
    // A file renamed into another directory takes its note into that directory's database,
    // and leaves this list as a deleted one does: its row, with the note, as "< Deleted > ".
    std::string target, directory, host_name;
    dos_resolve_typed(name.directory + name.dos_name, target);
    split_host_path(target, directory, host_name);
    if (!name.directory.empty() && !is_current_directory(directory)) {
        const int carried = carry_note_to_directory(directory, host_name, record + NoteOffset);
        std::memcpy(record, DeletedNameField, NameFieldSize);
        switch (carried) {
        case 0: return RenameResult::MovedAway;
        case -1: return RenameResult::MovedAwayNoteWaits;
        default: return RenameResult::MovedAwayNoteLost;
        }
    }
    // Its lines in descript.ion go with it, as file managers move them: no later file of the old
    // name takes them.
    descript_file_renamed(old_name, old_dos, host_name, name.dos_name);
    std::memcpy(record, name.field, NameFieldSize);
    return RenameResult::Renamed;
}

} // namespace tvx
