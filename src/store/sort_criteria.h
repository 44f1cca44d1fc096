#pragma once
// Sort Criteria: the sort order in force changed and the FileTable sorted again by it.
namespace tvx {

// Keeps order (SortFullName, SortNameOnly or SortExtension) as the options' SortOrder and
// re-sorts the table by it, the editor back on the first record.
void choose_sort_order(int order);

} // namespace tvx
