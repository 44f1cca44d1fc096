#include "dialogs/critical_error.h"

#include "dialogs/box_support.h"
#include "dialogs/messages.h"
#include "platform/critical.h"
#include "screen/text_output.h"
#include "screen/video_setup.h"

namespace tvx {

std::uint8_t CriticalErrorFlag = 0;

namespace {

constexpr int BoxLeft = 18, BoxTop = 9, BoxRight = 62, BoxBottom = 14;
constexpr std::size_t BoxCells = 270; // 540 bytes
constexpr int ShadeCharacter = 176;

std::uint16_t Reserve[BoxCells];
bool ReserveBusy = false;

CriticalErrorHook SavedHook = nullptr;
bool Installed = false;

const char *message_for(int dos_code) {
    switch (dos_code & 0xFF) {
    case 0: return msg::WriteProtected;
    case 2: return msg::NotReady;
    case 9: return msg::OutOfPaper;
    default: return msg::GeneralFailure;
    }
}

} // namespace

void critical_error_handler(int dos_code) {
    const char *message = message_for(dos_code);
    BoxBuffer buffer;
    if (Video.grid) buffer = take_box_buffer(BoxCells, Reserve, BoxCells, ReserveBusy);
    if (!buffer.cells) {
        // No screen yet (or no room to save it): the message goes to standard error at exit.
        keep_startup_message(message);
        CriticalErrorFlag = 'Y';
        return;
    }
    const ConfigBlock &c = box_colours();
    const ColourPair &m = c.MessagesColor;
    save_area(BoxTop, BoxBottom, BoxLeft, BoxRight, buffer.cells);
    fill_area(BoxLeft, BoxTop, BoxRight, BoxBottom, m.foreground, m.background, ' ');
    draw_frame(BoxLeft, BoxTop, BoxRight, BoxBottom, ShadeCharacter, ShadeCharacter,
               c.SecondaryWindowColor.foreground, c.SecondaryWindowColor.background);
    put_text(32, 9, m.foreground, m.background, " Critical Error ");
    put_box_message(message, m.foreground, m.background);
    put_text(28, 13, m.foreground, m.background, " Press key to continue ! ");
    read_box_key();
    restore_area(BoxTop, BoxBottom, BoxLeft, BoxRight, buffer.cells);
    release_box_buffer(buffer);
    CriticalErrorFlag = 'Y';
}

void install_critical_error_handler() {
    if (Installed) return;
    SavedHook = critical_set_hook(&critical_error_handler);
    Installed = true;
}

void remove_critical_error_handler() {
    if (!Installed) return;
    critical_set_hook(SavedHook);
    SavedHook = nullptr;
    Installed = false;
}

void critical_error_reset() {
    SavedHook = nullptr;
    Installed = false;
    ReserveBusy = false;
}

} // namespace tvx
