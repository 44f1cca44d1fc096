#pragma once
// "TAMRO###.CFG": the ConfigBlock read from and written to the options file, and its defaults.
#include <cstdint>

#include "store/config_block.h"

namespace tvx {

extern const char ConfigFileName[]; // "TAMRO###.CFG"

// The 133 data bytes of a block, little-endian words.
void config_to_bytes(const ConfigBlock &block, std::uint8_t out[ConfigBlockSize]);
void config_from_bytes(const std::uint8_t in[ConfigBlockSize], ConfigBlock &block);

// Reads the ConfigBlock from ConfigHandle into a new block (replacing Config). A short file
// fills what it holds over the defaults; damaged fields keep their defaults. 0, or 1 no memory
// ("1001 - Allocation Error for Config File !" shown).
int read_config();
// A new block with the defaults (no file written). 0, or 1 no memory (1001 shown).
int default_config();
// Opens "TAMRO###.CFG" of the current directory for reading and writing, else (a read-only
// file) for reading; the handle, or -1 when there is none.
int open_config_file();
// Opens "TAMRO###.CFG" of the current directory into ConfigHandle and reads it, or builds the
// defaults. 0, or 1 no memory.
int load_config();
void release_config();

} // namespace tvx
