#include "store/directory_state.h"

namespace tvx {

DirectoryState Directory;

} // namespace tvx
