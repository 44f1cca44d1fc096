#pragma once
// DOS attributes of a file: mode bits, dot names and user.DOSATTRIB.
#include <cstdint>
#include <string>

#include "platform/fs/dos_types.h"

namespace tvx {

// Where the file has user.DOSATTRIB it alone gives the bits; else the owner write bit gives
// read-only and a dot name hidden.
int dos_get_attributes(const std::string &dos_name, std::uint8_t &attributes);
// Read-only also clears every write bit, clearing it gives the owner's back. 0 set; 1 failed,
// nothing changed; -1 on a file system without extended attributes where the set asks for more
// than the write bits and the name can hold: the read-only bit was applied, the rest was not.
int dos_set_attributes(const std::string &dos_name, std::uint8_t attributes);

} // namespace tvx
