#pragma once
// Message boxes, the status box and the beep, with the program's table of numbered messages.
#include <string>

namespace tvx {

namespace msg {
extern const char *const WriteProtected;   // 0001
extern const char *const NotReady;         // 0002
extern const char *const OutOfPaper;       // 0009
extern const char *const GeneralFailure;   // 0012
extern const char *const ExitProgram;      // 0015
extern const char *const NotSavedExit;     // 0016
extern const char *const DiskFull;         // 0017
extern const char *const NoMemory;         // 0020
extern const char *const ConfigAlloc;      // 1001
extern const char *const FilenamesAlloc;   // 1002
extern const char *const NotesSaveError;   // 1011
extern const char *const OptionsSaveError; // 1012
extern const char *const DamagedNotesKept; // 1013, a format: the name the file is kept as
extern const char *const NotesInUse;       // 1014
extern const char *const NotesChanged;     // 1016
extern const char *const NotesKeptApart;   // 1017
extern const char *const NoteWaits;        // 1018
extern const char *const DeleteAllNotes;   // 1021
extern const char *const InvalidPath;      // 1031
extern const char *const NoFiles;          // 1032
extern const char *const MatchAlloc;       // 1003 (the matching buffer)
extern const char *const PrintDiskError;   // 3011
extern const char *const OnlyReadOnly;     // 4011
extern const char *const AlreadyDeleted;   // 4020
extern const char *const OverlayFile;      // 4021
extern const char *const UnableCopy;       // 4022
extern const char *const InvalidFileName;  // 4023
extern const char *const UnableDelete;     // 4024
extern const char *const UnableRename;     // 4031
extern const char *const UnableBrowse;     // 4041
extern const char *const NoteSizeMax;      // 5031
extern const char *const NoteDataLost;     // 5032
} // namespace msg

// Before the screen exists (at start-up) the message is kept for standard error and no key is
// read.
void show_error(const char *message);
// A numbered message with the cause of the failure after it:
// "1011 - Error While Saving Notes !: Permission denied".
std::string with_cause(const char *message, const std::string &cause);
// 'Y' or 'N'; 'N' at once when there is no screen yet or the program must end.
int ask_yes_no(const char *question);
// The status box's modes: open it showing text, show text in it if it is open, close it.
enum StatusBoxMode : int { StatusOpen = 0, StatusUpdate = 1, StatusClose = 2 };
void status_box(const char *text, int mode);
void beep(int frequency);
// Messages (and critical errors) met before the screen existed, one a line, for standard
// error once the terminal is restored: show_error's before the screen, the critical-error box's
// without one, a print job abandoned at the end.
const char *pending_startup_messages();
// Keeps a message for standard error at exit (the screen is not there yet, or the program
// must end and no box would be seen).
void keep_startup_message(const char *message);
void dialogs_reset();

} // namespace tvx
