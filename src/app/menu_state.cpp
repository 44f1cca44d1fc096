#include "app/menu_state.h"

namespace tvx {

KeyState Keys;
MenuState Menu;

} // namespace tvx
