#pragma once
// "TAMRO###.CFG": the ConfigBlock read from and written to the options file, and its defaults.
#include <cstdint>

#include "store/config_block.h"

namespace tvx {

extern const char ConfigFileName[]; // "TAMRO###.CFG"

// The 133 data bytes of a block, little-endian words.
void config_to_bytes(const ConfigBlock &block, std::uint8_t out[ConfigBlockSize]);
void config_from_bytes(const std::uint8_t in[ConfigBlockSize], ConfigBlock &block);

enum class ConfigResult {
    Done,
    NoMemory, // for a new block: the block in force stays ("1001")
};
// Reads the ConfigBlock from ConfigHandle into a new block (replacing Config). A short file
// fills what it holds over the defaults; damaged fields keep their defaults.
ConfigResult read_config();
// A new block with the defaults (no file written).
ConfigResult default_config();
// Opens "TAMRO###.CFG" of the current directory for reading and writing, else (a read-only
// file) for reading; the handle, or -1 when there is none.
int open_config_file();
// Opens "TAMRO###.CFG" of the current directory into ConfigHandle and reads it, or builds the
// defaults; the FileTable takes its NoteSize.
ConfigResult load_config();
void release_config();
// The options and the notes database closed, the options released (the program's end).
void close_directory_files();

} // namespace tvx
