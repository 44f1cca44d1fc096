#pragma once
// The box with the program's name and version shown at start-up.
namespace tvx {
// The version the logo box shows, and --version.
inline constexpr char ProgramVersion[] = "3.01";
// The start-up box; stays 2.5 s. 0 shown and removed, 1 no buffer.
int logo_box();
} // namespace tvx
