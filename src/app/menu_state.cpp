#include "app/menu_state.h"

namespace tvx {

MenuState Menu;

} // namespace tvx
