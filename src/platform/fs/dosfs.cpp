// The state shared by the DOS file services, and its reset. The services themselves are in
// dos_listing.cpp, dos_attributes.cpp, dos_handles.cpp, dos_disks.cpp and dos_names.cpp.
#include "platform/fs/dosfs.h"

#include <unistd.h>

#include "platform/fs/dos_lock.h"
#include "platform/fs/dosfs_internal.h"

namespace tvx {

dosfs::DosFsState dosfs::Fs;

void dos_reset() {
    for (int fd : dosfs::Fs.Handles)
        if (fd >= 0) close(fd);
    dosfs::Fs = dosfs::DosFsState{};
    dos_unlock_directory();
}

} // namespace tvx
