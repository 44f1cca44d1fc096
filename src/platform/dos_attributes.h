#pragma once
// DOS attributes of a file: mode bits, dot names and user.DOSATTRIB.
#include <cstdint>
#include <string>

#include "platform/dos_types.h"

namespace tvx {

int dos_get_attributes(const std::string &dos_name, std::uint8_t &attributes);
int dos_set_attributes(const std::string &dos_name, std::uint8_t attributes);

} // namespace tvx
