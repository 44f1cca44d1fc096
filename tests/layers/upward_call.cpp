// A file that stands where the store's files stand (its library links the store's and so
// everything below) and calls up into app: the program must not link with it.
#include "app/program.h"

namespace tvx {

int store_calls_up() {
    return run_program();
}

} // namespace tvx
