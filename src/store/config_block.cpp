#include "store/config_block.h"

namespace tvx {

ConfigBlock *Config = nullptr;

} // namespace tvx
