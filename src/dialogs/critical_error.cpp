/*
 * Turns a DOS error code into a message box that waits for a key, hooked into the platform's
 * critical-error reporting. The handler sets CriticalErrorFlag whether the box could be shown or
 * the message was only kept for exit. Installing saves the previous hook and removing puts it
 * back.
 */
#include "dialogs/critical_error.h"

#include <cstddef>
#include <cstdint>

#include "dialogs/box.h"
#include "dialogs/messages.h"
#include "platform/base/critical.h"
#include "screen/text_output.h"

namespace tvx {

namespace {

constexpr int BoxLeft = 18, BoxTop = 9, BoxRight = 62, BoxBottom = 14;
constexpr std::size_t BoxCells = 270; // 540 bytes
constexpr int ShadeCharacter = 176;

std::uint16_t ReserveCells[BoxCells];
// Static memory, so a disk error can still be shown when the heap is exhausted.
BoxReserve Reserve{ReserveCells, BoxCells};

CriticalErrorHook SavedHook = nullptr;
bool Installed = false;

} // namespace

void critical_error_handler(int dos_code) {
    const char *message = critical_message(dos_code);
    Box box;
    if (!box.open(BoxLeft, BoxTop, BoxRight, BoxBottom, &Reserve)) {
        // No screen yet (or no room to save it): the message goes to standard error at exit.
        keep_startup_message(message);
        CriticalErrorFlag = 'Y';
        return;
    }
    const ConfigBlock &c = box_colours();
    box.fill(c.MessagesColor);
    box.frame(ShadeCharacter, ShadeCharacter, c.SecondaryWindowColor);
    put_text(32, 9, c.MessagesColor, " Critical Error ");
    put_box_message(message, c.MessagesColor);
    put_text(28, 13, c.MessagesColor, " Press key to continue ! ");
    take_keys_from_now();
    read_box_key();
    box.close();
    CriticalErrorFlag = 'Y';
}

void install_critical_error_handler() {
    // A second installation would save this handler as its own predecessor, and removal could then
    // never restore the earlier hook.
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
    Reserve.busy = false;
}

} // namespace tvx
