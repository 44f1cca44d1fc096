/*
 * Gives ListView its starting values, which turns the ruler flag off without drawing.
 */
#include "editor/reset.h"

#include "editor/list_view.h"

namespace tvx {

void reset_editor() {
    ListView = ListViewState{};
}

} // namespace tvx
