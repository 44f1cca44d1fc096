#include "utilities/delete_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/fs/dosfs.h"
#include "store/file_table.h"
#include "store/notes_follow.h"
#include "utilities/selected_file.h"

namespace tvx {

DeleteOutcome delete_record_file(std::uint8_t *record) {
    errno = 0;
    // Its note is kept (in the lost-and-found, until the file comes back) before the file goes.
    keep_deleted_note(record);
    if (dos_delete(record_dos_name(record)) != 0)
        return {DeleteResult::Failed, errno ? errno : EIO};
    std::memcpy(record, DeletedNameField, NameFieldSize);
    return {DeleteResult::Deleted, 0};
}

} // namespace tvx
