/*
 * Copies the selected file under a typed name and then sees to its note. The order matters: the
 * dialog and the buffer are got first, the name is typed and judged by may_copy_to, the bytes are
 * copied, and only a copy that is Done reaches record_copy. What record_copy reports picks the
 * message and the reaction; only an added record has the table sorted again and the list redrawn.
 */
#include "commands/copy_selected_file.h"

#include <cstdint>
#include <string>

#include "commands/file_dialog.h"
#include "dialogs/messages.h"
#include "dialogs/store_messages.h"
#include "platform/fs/owners.h"
#include "store/config_block.h"
#include "store/name_sort.h"
#include "utilities/copy_file.h"
#include "utilities/selected_file.h"

namespace tvx {
namespace {

// Whether the copy may go on to target: a new name, or an existing file the user lets the
// copy replace (replace set); the reason shown when not.
bool may_copy_to(const std::string &source, const NewFileName &name, std::string &target,
                 bool &replace) {
    switch (copy_target_of(source, name, target)) {
    case CopyTarget::New: replace = false; return true;
    // An answer other than Y ends the copy without a message; the error below is for refused names
    // alone.
    case CopyTarget::Existing: replace = true; return ask_yes_no(msg::OverlayFile) == 'Y';
    case CopyTarget::Refused: break;
    }
    show_error(msg::InvalidFileName);
    return false;
}

// The message of a failed copy; none when the source could not be opened.
const char *copy_message(CopyResult result) {
    switch (result) {
    case CopyResult::Done:
    case CopyResult::SourceUnreadable: return nullptr;
    case CopyResult::TargetRefused: return msg::InvalidFileName;
    case CopyResult::DiskFull: return msg::DiskFull;
    case CopyResult::ReadFailed: return msg::UnableCopy;
    }
    return nullptr;
}

} // namespace

Reaction copy_selected_file_command() {
    Box box;
    std::uint8_t *record = open_file_dialog(box, msg::UnableCopy);
    if (!record) return Reaction::Stay;
    // Taken before the prompt, so a lack of memory ends the command before the user has typed a
    // name.
    MemBlock buffer(CopyBufferSize);
    if (!buffer) {
        show_error(msg::NoMemory);
        return Reaction::Stay;
    }
    NewFileName name;
    // Esc (-1) and Enter at the start of the field (0) both leave here, since name is filled only
    // when the result is 1.
    if (read_new_file_name(" Copy File ", "Copy From : ", "Copy To   : ", record, name) != 1)
        return Reaction::Stay;
    std::string source = record_dos_name(record);
    std::string target;
    bool replace = false;
    if (!may_copy_to(source, name, target, replace)) return Reaction::Stay;
    CopyResult copied = copy_file_bytes(source, target, replace, buffer);
    if (copied != CopyResult::Done) {
        if (const char *message = copy_message(copied)) show_error(message);
        return Reaction::Stay;
    }
    // The bytes are already copied at this point, so the outcomes differ in what became of the
    // record and its note.
    switch (record_copy(record, name, target)) {
    case CopyRecord::Carried: return Reaction::ClosePulldown;
    case CopyRecord::Waits: show_error(msg::NoteWaits); return Reaction::ClosePulldown;
    case CopyRecord::NotCarried: show_error(msg::NotesSaveError); return Reaction::ClosePulldown;
    case CopyRecord::Added:
        // Without a configuration block there is no chosen order, and the sort falls back to
        // SortFullName.
        resort_in_status_box(Config ? Config->SortOrder : SortFullName);
        return Reaction::RedrawList | Reaction::ClosePulldown;
    case CopyRecord::NoMemory: break;
    }
    show_error(msg::NoMemory);
    return Reaction::Stay;
}

} // namespace tvx
