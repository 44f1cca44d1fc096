#include "app/app_state.h"

namespace tvx {

AppState App;

} // namespace tvx
