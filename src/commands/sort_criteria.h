#pragma once
// Information, Sort Criteria: one of the three sort orders chosen with the arrow keys.
#include "commands/reaction.h"

namespace tvx {

// " Sort Criteria ": Enter keeps the highlighted order and re-sorts the table (RedrawList);
// Esc, or no memory for the box, changes nothing (Stay).
Reaction sort_criteria_command();

} // namespace tvx
