/*
 * Holds the numbered message texts and shows them in boxes: an error that waits for a key, a
 * question answered Y or N, and a short status text that stays up between calls. Error and
 * question boxes are local to their call and share one drawing helper and one reserve, while the
 * status box is a single object of this namespace with its own. Errors that cannot be drawn
 * collect in StartupMessages for output at exit. dialogs_reset returns all this state to its
 * beginning.
 */
#include "dialogs/messages.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "dialogs/box.h"
#include "dialogs/critical_error.h"
#include "platform/base/ascii.h"
#include "platform/base/critical.h"
#include "platform/base/memory.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/sound.h"
#include "platform/terminal/terminal.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"

namespace tvx {

namespace msg {
// The first four texts are the platform's own critical-error strings, so both kinds of box word
// these failures alike.
const char *const WriteProtected = CriticalWriteProtectedText;
const char *const NotReady = CriticalNotReadyText;
const char *const OutOfPaper = CriticalOutOfPaperText;
const char *const GeneralFailure = CriticalGeneralFailureText;
const char *const ExitProgram = "0015 -       Exit  TAMROVEX ?   ";
const char *const NotSavedExit = "0016 - Notes Not Saved ! Exit Anyway ?";
const char *const DiskFull = "0017 - Disk is Full -- No More Free Space  ";
const char *const NoMemory = "0020 - Not Enough Memory for this Function !";
const char *const ConfigAlloc = "1001 - Allocation Error for Config File !";
const char *const FilenamesAlloc = "1002 - Allocation Error for Filenames !";
const char *const MatchAlloc = "1003 - Allocation Error for Note Records !";
const char *const NotesSaveError = "1011 - Error While Saving Notes !";
const char *const OptionsSaveError = "1012 - Error While Saving Options !";
const char *const DamagedNotesKept = "1013 - Damaged Notes File Kept as %s !";
// At 53 characters this is too long for one row: put_box_message breaks at the blank at index 41
// and puts "Read Only !" on row 12.
const char *const NotesInUse = "1014 - Notes in Use by Another TAMROVEX : Read Only !";
const char *const NotesChanged = "1016 - Notes File Changed on Disk : Merge ?";
const char *const NotesKeptApart = "1017 - Your Notes Kept in Recovery File !";
const char *const NoteWaits = "1018 - Note Kept in Lost Notes (--lost) Until the Next Load There !";
const char *const DeleteAllNotes = "1021 - All Note Data Will be Deleted ! ";
const char *const InvalidPath = "1031 - Invalid Path Name Entered !";
const char *const NoFiles = "1032 - No Files Found in this Directory !";
const char *const PrintDiskError = "3011 - Error While Printing To Disk !";
const char *const OnlyReadOnly = "4011 - Only Read Only Can be Set Here !";
const char *const AlreadyDeleted = "4020 - File has already been Deleted !";
const char *const OverlayFile = "4021 - Overlay Existing File ?";
const char *const UnableCopy = "4022 - Unable to Copy This File !";
const char *const InvalidFileName = "4023 - Invalid File Name Specified !";
const char *const UnableDelete = "4024 - Unable to Delete This File !";
const char *const UnableRename = "4031 - Unable to Rename This File !";
const char *const UnableBrowse = "4041 - Unable to Browse This File !";
const char *const NoteSizeMax = "5031 - Note Size Greater than Max. (255)!";
const char *const NoteDataLost = "5032 - Note Data May be Lost!";
} // namespace msg

namespace {

// The message box: columns 18-62, rows 9-14.
constexpr int BoxLeft = 18, BoxTop = 9, BoxRight = 62, BoxBottom = 14;
// 45 columns by 6 rows. Box::open refuses a reserve smaller than its rectangle, so a larger box
// needs a larger count here.
constexpr std::size_t BoxCells = 270; // 540 bytes

// The status box: columns 34-46, rows 10-12, in an 80-byte buffer.
constexpr int StatusLeft = 34, StatusTop = 10, StatusRight = 46, StatusBottom = 12;
// The rectangle takes 13 * 3 = 39 cells, which leaves one spare.
constexpr std::size_t StatusCells = 40;
constexpr int StatusTextWidth = 11; // columns 35-45

std::string StartupMessages;

std::uint16_t MessageCells[BoxCells];
BoxReserve MessageReserve{MessageCells, BoxCells};
std::uint16_t StatusCellsReserve[StatusCells];
// Kept apart from MessageReserve so that an error can still appear over an open status box when
// neither gets heap memory.
BoxReserve StatusReserve{StatusCellsReserve, StatusCells};
// Outlives each status_box call, because opening, updating and closing arrive as separate calls.
Box StatusBox;

// Opens the message box with its title, the message and the prompt. False when no backup
// could be had (nothing drawn).
bool open_message_box(Box &box, const char *message, const char *prompt, int prompt_column) {
    if (!box.open(BoxLeft, BoxTop, BoxRight, BoxBottom, &MessageReserve)) return false;
    const ConfigBlock &c = box_colours();
    box.fill(c.MessagesColor);
    box.frame('s', 'd', c.SecondaryWindowColor);
    put_text(31, 9, c.MessagesColor, " Error / Warnings ");
    put_box_message(message, c.MessagesColor);
    put_text(prompt_column, 13, c.MessagesColor, prompt);
    // Comes last, so the finished box is on the screen before earlier keys are dropped.
    take_keys_from_now();
    return true;
}

} // namespace

void keep_startup_message(const char *message) {
    // A null message adds nothing, not even an empty line.
    if (!message) return;
    StartupMessages += message;
    StartupMessages += '\n';
}

const char *pending_startup_messages() {
    // The pointer is good only until the next message is kept or dialogs_reset clears the string.
    return StartupMessages.c_str();
}

void show_error(const char *message) {
    if (!Video.grid) {
        keep_startup_message(message);
        return;
    }
    cursor_off();
    Box box;
    // Even with a screen the box may find no backup; the message is then kept for exit instead of
    // being lost, and the cursor comes back on.
    if (!open_message_box(box, message, " Press key to continue ! ", 28)) {
        keep_startup_message(message);
        cursor_on();
        return;
    }
    read_box_key();
    box.close();
    cursor_on();
}

std::string with_cause(const char *message, const std::string &cause) {
    return std::string(message) + ": " + cause;
}

// A question that cannot be asked (no screen yet, the program must end) is answered N.
int ask_yes_no(const char *question) {
    if (!Video.grid || terminal_termination_requested()) return 'N';
    cursor_off();
    Box box;
    if (!open_message_box(box, question, " Y = To Proceed , N = To Cancel ", 24)) return 'N';
    int answer = ' ';
    while (answer != 'Y' && answer != 'N') {
        // Sounds before each read, so a key that is neither answer brings another beep and another
        // wait.
        beep(700);
        int c = console_read_char();
        // Tested again after the read, since the request to end may come while the question is
        // waiting; the character is then ignored.
        if (terminal_termination_requested()) {
            answer = 'N';
            break;
        }
        // Lower case answers too: 'y' becomes 'Y'. Values outside 1 to 127 pass unchanged, match
        // neither letter and keep the loop going.
        answer = c > 0 && c < 128 ? ascii_upper(static_cast<char>(c)) : c;
    }
    box.close();
    return answer;
}

void status_box(const char *text, int mode) {
    if (!Video.grid) return;
    const ConfigBlock &c = box_colours();
    // Cut to 11 characters, because a longer text starting at column 35 would run over the frame
    // at column 46. Null is shown as an empty text.
    std::string shown = text ? std::string(text).substr(0, StatusTextWidth) : std::string();
    switch (mode) {
    case StatusOpen:
        // When the box is already up, only its text is written; the cells saved at the first
        // opening remain the ones to restore.
        if (!StatusBox.is_open()) {
            if (!StatusBox.open(StatusLeft, StatusTop, StatusRight, StatusBottom, &StatusReserve))
                return;
            StatusBox.fill(c.MessagesColor);
            StatusBox.frame('s', 'd', c.SecondaryWindowColor);
        }
        put_text(35, 11, c.MessagesColor, shown.c_str());
        terminal_flush(); // the step it stands for waits for nothing: show it now
        break;
    case StatusUpdate:
        if (!StatusBox.is_open()) break;
        put_text(35, 11, c.MessagesColor, shown.c_str());
        terminal_flush();
        break;
    case StatusClose: StatusBox.close(); break;
    default: break;
    }
}

void beep(int frequency) {
    sound_beep(frequency);
}

void dialogs_reset() {
    // Released, not closed: the cells saved earlier are not drawn back onto the screen.
    StatusBox.release();
    StatusReserve.busy = false;
    // Message boxes live inside their calls and cannot be reached from here, so their reserve is
    // freed by its flag alone.
    MessageReserve.busy = false;
    StartupMessages.clear();
    critical_error_reset();
}

} // namespace tvx
