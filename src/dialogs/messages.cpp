#include "dialogs/messages.h"

#include <cstring>
#include <string>

#include "dialogs/box_support.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/sound.h"
#include "platform/terminal.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"

namespace tvx {

namespace msg {
const char *const WriteProtected = "0001 - Disk is Write Protected !";
const char *const NotReady = "0002 - Drive / Printer Not Ready !";
const char *const OutOfPaper = "0009 - Printer is Out of Paper !";
const char *const GeneralFailure = "0012 - General Device Failure !";
const char *const ExitProgram = "0015 -       Exit  TAMROVEX ?   ";
const char *const NotSavedExit = "0016 - Notes Not Saved ! Exit Anyway ?";
const char *const DiskFull = "0017 - Disk is Full -- No More Free Space  ";
const char *const NoMemory = "0020 - Not Enough Memory for this Function !";
const char *const ConfigAlloc = "1001 - Allocation Error for Config File !";
const char *const FilenamesAlloc = "1002 - Allocation Error for Filenames !";
const char *const MatchAlloc = "1003 - Allocation Error for Note Records !";
const char *const NotesSaveError = "1011 - Error While Saving Notes !";
const char *const OptionsSaveError = "1012 - Error While Saving Options !";
const char *const DeleteAllNotes = "1021 - All Note Data Will be Deleted ! ";
const char *const InvalidPath = "1031 - Invalid Path Name Entered !";
const char *const NoFiles = "1032 - No Files Found in this Directory !";
const char *const PrintDiskError = "3011 - Error While Printing To Disk !";
const char *const AlreadyDeleted = "4020 - File has already been Deleted !";
const char *const OverlayFile = "4021 - Overlay Existing File ?";
const char *const UnableCopy = "4022 - Unable to Copy This File !";
const char *const InvalidFileName = "4023 - Invalid File Name Specified !";
const char *const UnableRename = "4031 - Unable to Rename This File !";
const char *const UnableBrowse = "4041 - Unable to Browse This File !";
const char *const NoteSizeMax = "5031 - Note Size Greater than Max. (255)!";
const char *const NoteDataLost = "5032 - Note Data May be Lost!";
} // namespace msg

namespace {

// The message box: columns 18-62, rows 9-14.
constexpr int BoxLeft = 18, BoxTop = 9, BoxRight = 62, BoxBottom = 14;
constexpr std::size_t BoxCells = 270; // 540 bytes

// The status box: columns 34-46, rows 10-12, in an 80-byte buffer.
constexpr int StatusLeft = 34, StatusTop = 10, StatusRight = 46, StatusBottom = 12;
constexpr std::size_t StatusCells = 40;
constexpr int StatusTextWidth = 11; // columns 35-45

const ConfigBlock DefaultColours{};

std::string StartupMessages;

std::uint16_t MessageReserve[BoxCells];
bool MessageReserveBusy = false;
std::uint16_t StatusReserve[StatusCells];
bool StatusReserveBusy = false;
BoxBuffer StatusBuffer;

bool starts_with_number(const char *text) {
    for (int i = 0; i < 4; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return std::strncmp(text + 4, " - ", 3) == 0;
}

bool has_alnum(const std::string &s) {
    for (char c : s)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return false;
}

std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Opens the message box with its title, the message and the prompt; the buffer holds the
// screen under it. False when no buffer could be had (nothing drawn).
bool open_message_box(const char *message, const char *prompt, int prompt_column,
                      BoxBuffer &buffer) {
    buffer = take_box_buffer(BoxCells, MessageReserve, BoxCells, MessageReserveBusy);
    if (!buffer.cells) return false;
    const ConfigBlock &c = box_colours();
    const ColourPair &m = c.MessagesColor;
    save_area(BoxTop, BoxBottom, BoxLeft, BoxRight, buffer.cells);
    fill_area(BoxLeft, BoxTop, BoxRight, BoxBottom, m.foreground, m.background, ' ');
    draw_frame(BoxLeft, BoxTop, BoxRight, BoxBottom, 's', 'd', c.SecondaryWindowColor.foreground,
               c.SecondaryWindowColor.background);
    put_text(31, 9, m.foreground, m.background, " Error / Warnings ");
    put_box_message(message, m.foreground, m.background);
    put_text(prompt_column, 13, m.foreground, m.background, prompt);
    return true;
}

void close_message_box(BoxBuffer &buffer) {
    restore_area(BoxTop, BoxBottom, BoxLeft, BoxRight, buffer.cells);
    release_box_buffer(buffer);
}

} // namespace

const ConfigBlock &box_colours() {
    return Config ? *Config : DefaultColours;
}

BoxBuffer take_box_buffer(std::size_t cells, std::uint16_t *reserve, std::size_t reserve_cells,
                          bool &reserve_busy) {
    BoxBuffer b;
    b.cells = static_cast<std::uint16_t *>(mem_alloc(cells * sizeof(std::uint16_t)));
    if (b.cells) {
        b.from_heap = true;
    } else if (!reserve_busy && reserve_cells >= cells) {
        b.cells = reserve;
        reserve_busy = true;
        b.reserve_busy = &reserve_busy;
    } else {
        return b;
    }
    std::memset(b.cells, 0, cells * sizeof(std::uint16_t));
    return b;
}

void release_box_buffer(BoxBuffer &buffer) {
    if (buffer.from_heap) mem_free(buffer.cells);
    if (buffer.reserve_busy) *buffer.reserve_busy = false;
    buffer = BoxBuffer{};
}

void put_box_message(const char *message, int fg, int bg) {
    constexpr int Column = 20, Width = 42;
    std::string text = message ? message : "";
    if (static_cast<int>(text.size()) <= Width) {
        put_text(Column, 11, fg, bg, text.c_str());
        return;
    }
    // Trailing blanks show as the box's own blanks.
    std::string trimmed = trim_right(text);
    if (static_cast<int>(trimmed.size()) <= Width) {
        put_text(Column, 11, fg, bg, trimmed.c_str());
        return;
    }
    // Wrap at a blank; the second line stands under the text after the number.
    int indent = starts_with_number(trimmed.c_str()) ? 7 : 0;
    int last = static_cast<int>(trimmed.size()) - 1;
    for (int pass = 0; pass < 2; ++pass) {
        for (int b = Width < last ? Width : last; b > indent; --b) {
            if (trimmed[b] != ' ') continue;
            std::string first = trim_right(trimmed.substr(0, b));
            std::string rest = trimmed.substr(b + 1);
            while (!rest.empty() && rest.front() == ' ')
                rest.erase(0, 1);
            if (first.empty() || rest.empty()) continue;
            if (static_cast<int>(rest.size()) > Width - indent) break; // earlier breaks: longer
            if (pass == 0 && !has_alnum(rest)) continue; // no lone "!" on a line of its own
            put_text(Column, 11, fg, bg, first.c_str());
            put_text(Column + indent, 12, fg, bg, rest.c_str());
            return;
        }
    }
    // No blank to break at: cut into two rows of the box's width.
    put_text(Column, 11, fg, bg, trimmed.substr(0, Width).c_str());
    put_text(Column, 12, fg, bg, trimmed.substr(Width, Width).c_str());
}

int read_box_key() {
    int c = console_read_char();
    if (c == 0 && !terminal_termination_requested()) console_read_char();
    return c;
}

void keep_startup_message(const char *message) {
    if (!message) return;
    StartupMessages += message;
    StartupMessages += '\n';
}

const char *pending_startup_messages() {
    return StartupMessages.c_str();
}

void show_error(const char *message) {
    if (!Video.grid) {
        keep_startup_message(message);
        return;
    }
    cursor_off();
    BoxBuffer buffer;
    if (!open_message_box(message, " Press key to continue ! ", 28, buffer)) {
        keep_startup_message(message);
        cursor_on();
        return;
    }
    read_box_key();
    close_message_box(buffer);
    cursor_on();
}

// A question that cannot be asked (no screen yet, the program must end) is answered N.
int ask_yes_no(const char *question) {
    if (!Video.grid || terminal_termination_requested()) return 'N';
    cursor_off();
    BoxBuffer buffer;
    if (!open_message_box(question, " Y = To Proceed , N = To Cancel ", 24, buffer)) return 'N';
    int answer = ' ';
    while (answer != 'Y' && answer != 'N') {
        beep(700);
        int c = console_read_char();
        if (terminal_termination_requested()) {
            answer = 'N';
            break;
        }
        answer = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    }
    close_message_box(buffer);
    return answer;
}

void status_box(const char *text, int mode) {
    if (!Video.grid) return;
    const ConfigBlock &c = box_colours();
    const ColourPair &m = c.MessagesColor;
    std::string shown = text ? std::string(text).substr(0, StatusTextWidth) : std::string();
    switch (mode) {
    case 0:
        if (!StatusBuffer.cells) {
            StatusBuffer =
                take_box_buffer(StatusCells, StatusReserve, StatusCells, StatusReserveBusy);
            if (!StatusBuffer.cells) return;
            save_area(StatusTop, StatusBottom, StatusLeft, StatusRight, StatusBuffer.cells);
            fill_area(StatusLeft, StatusTop, StatusRight, StatusBottom, m.foreground, m.background,
                      ' ');
            draw_frame(StatusLeft, StatusTop, StatusRight, StatusBottom, 's', 'd',
                       c.SecondaryWindowColor.foreground, c.SecondaryWindowColor.background);
        }
        put_text(35, 11, m.foreground, m.background, shown.c_str());
        break;
    case 1:
        if (StatusBuffer.cells) put_text(35, 11, m.foreground, m.background, shown.c_str());
        break;
    case 2:
        if (!StatusBuffer.cells) return;
        restore_area(StatusTop, StatusBottom, StatusLeft, StatusRight, StatusBuffer.cells);
        release_box_buffer(StatusBuffer);
        break;
    default: break;
    }
}

void beep(int frequency) {
    sound_beep(frequency);
}

void dialogs_reset() {
    release_box_buffer(StatusBuffer);
    StatusReserveBusy = false;
    MessageReserveBusy = false;
    StartupMessages.clear();
    critical_error_reset();
}

} // namespace tvx
