#pragma once
// Save Options: the ConfigBlock written, byte for byte, to the configuration file whose path
// the user confirms.
#include <string>

namespace tvx {

enum class OptionsSave {
    Saved,
    NotSaved, // the directory is not there or the file could not be written: the old one stands
};
struct OptionsSaveResult {
    OptionsSave result;
    int cause; // the errno of a failure, 0 for none
};

// The path the options were last read from or saved to (ConfigPath), as the prompt offers it.
std::string options_path_text();
// Saves the options where the typed path puts them (options_file_path) and keeps that path in
// ConfigPath, spelt as it stands on disk where it does; the file written becomes the open
// ConfigHandle. A critical error met on the way counts as said: the caller shows 1012.
OptionsSaveResult save_options_to(const std::string &typed);
// Where a typed path puts the options file: "TAMRO###.CFG" in any letter case as it is, any
// other name as one more directory level holding it; no directory part is the listed directory.
std::string options_file_path(const std::string &typed);

} // namespace tvx
