#pragma once
// Upper case as Samba has it, for the hash2 names and the names shown: a fixed table measured
// against smbd, so that names never depend on the locale or on a Unicode version.
#include <cstdint>
#include <string>

namespace tvx {

// The upper case of a code point: ASCII letters, and above ASCII the code points smbd
// upper-cases (far fewer than Unicode's simple upper case covers); every other one as it is.
std::uint32_t samba_upper(std::uint32_t c);
// A name upper-cased the way Samba does: the ASCII run at its start byte by byte, the rest as
// UTF-8 when it is valid, else left as it is.
std::string samba_upper(const std::string &s);

} // namespace tvx
