#include "utilities/delete_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/fs/dosfs.h"
#include "store/file_table.h"
#include "utilities/selected_file.h"

namespace tvx {

DeleteOutcome delete_record_file(std::uint8_t *record) {
    errno = 0;
    if (dos_delete(record_dos_name(record)) != 0)
        return {DeleteResult::Failed, errno ? errno : EIO};
    std::memcpy(record, DeletedNameField, NameFieldSize);
    return {DeleteResult::Deleted, 0};
}

} // namespace tvx
