#include "commands/save_options.h"

#include "dialogs/box.h"
#include "dialogs/messages.h"
#include "dialogs/path_prompt.h"
#include "screen/video_setup.h"
#include "store/path_text.h"
#include "store/save_options.h"

namespace tvx {

Reaction save_options_command() {
    Box box;
    if (!open_path_prompt(box)) {
        show_error(msg::NoMemory);
        return Reaction::Stay;
    }
    char input[PathFieldSize + 1];
    // Enter and Esc alike go on: the options are saved to what the field holds.
    edit_path_prompt(box, " Press Enter when Ready ", box_colours().SecondaryWindowColor,
                     path_to_field(options_path_text(), PathFieldSize), input);
    if (save_options_to(field_to_path(input)).result != OptionsSave::Saved)
        show_error(msg::OptionsSaveError);
    cursor_off();
    box.close();
    return Reaction::Stay;
}

} // namespace tvx
