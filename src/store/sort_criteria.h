#pragma once
// Sort Criteria: one of the three sort orders chosen with the arrow keys; Enter re-sorts.
namespace tvx {

void sort_criteria_dialog();

} // namespace tvx
