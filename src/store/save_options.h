#pragma once
// Save Options: the ConfigBlock written, byte for byte, to the configuration file whose path
// the user confirms.
#include <string>

namespace tvx {

// 0 done (also when the file could not be written: "1012 - Error While Saving Options !" has
// been shown and the old file stands); 1 no memory for the prompt (0020 shown).
int save_options();
// Where a typed path puts the options file: "TAMRO###.CFG" in any letter case as it is, any
// other name as one more directory level holding it; no directory part is the listed directory.
std::string options_file_path(const std::string &typed);

} // namespace tvx
