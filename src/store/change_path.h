#pragma once
// Change Path: the notes of the listed directory are saved, the user types another directory,
// and the list then shows that one (or the same one again).
namespace tvx {

// 0 the directory was changed and loaded; 1 it was not changed (prompt left, the same
// directory, a path refused, the notes could not be saved) or a load failed. ListChanged is -1
// when it ends with a loaded table.
int change_path();
// The prompt; 0 when the current directory now is the typed one (CurrentPath its absolute
// path, shown on the bottom line), else nothing changed.
int enter_new_path();
// There are no drives: drive C stays. 1 when a critical error was pending (it is reset).
int select_drive();

} // namespace tvx
