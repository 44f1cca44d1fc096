#include "utilities/copy_file.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/shell.h"
#include "dialogs/config_block.h"
#include "dialogs/messages.h"
#include "platform/dos_copy.h"
#include "platform/dosfs.h"
#include "platform/file_identity.h"
#include "platform/key_codes.h"
#include "platform/owners.h"
#include "screen/video_setup.h"
#include "store/file_table.h"
#include "store/name_sort.h"
#include "store/notes_follow.h"
#include "utilities/dialog_box.h"
#include "utilities/new_file_name.h"
#include "utilities/selected_file.h"

namespace tvx {
namespace {

// Where the kernel cannot copy between the two files, the bytes go through this buffer: large
// enough for the disk's speed, small enough to stay in the processor's cache.
constexpr std::size_t CopyBufferSize = 64 * 1024;

// Whether the target may be written: 0 a new name, 1 an existing file the user lets the copy
// replace, -1 refused (the reason shown, or the user said N). target gets the host path: the
// file the typed name finds, or the new name in upper case.
int check_target(const std::string &source, const NewFileName &name, std::string &target) {
    if (!name.valid || dos_resolve_typed(name.directory + name.name, target) == 1 ||
        dos_same_file(source, target)) {
        show_error(msg::InvalidFileName);
        return -1;
    }
    if (!dos_file_exists(target)) return 0;
    // A file that cannot be opened for writing (read-only) cannot be overlaid.
    DosHandle existing(dos_open(target, DosReadWriteMode));
    if (!existing) {
        show_error(msg::InvalidFileName);
        return -1;
    }
    existing.close();
    return ask_yes_no(msg::OverlayFile) == 'Y' ? 1 : -1;
}

// Writes the source's bytes beside the target and puts them in place. True when the copy is
// there; false after its reason has been shown (nothing left on disk).
bool copy_bytes(const std::string &source, const std::string &target, bool replace,
                const MemBlock &buffer) {
    DosHandle from(dos_open(source, DosReadOnlyMode));
    if (!from) return false;
    DosCopyTarget to;
    if (to.begin(target) != 0) {
        show_error(msg::InvalidFileName);
        return false;
    }
    switch (dos_copy_contents(from.get(), to.handle(), buffer.get(), buffer.size())) {
    case DosCopyDone: break;
    case DosCopyDiskFull: show_error(msg::DiskFull); return false;
    case DosCopyWriteFailed: show_error(msg::InvalidFileName); return false;
    case DosCopyReadFailed: show_error(msg::UnableCopy); return false;
    }
    if (to.install(replace) != 0) {
        show_error(msg::InvalidFileName);
        return false;
    }
    return true;
}

} // namespace

void copy_selected_file() {
    Box box;
    std::uint8_t *record = open_file_dialog(box, msg::UnableCopy);
    if (!record) return;
    MemBlock buffer(CopyBufferSize);
    if (!buffer) {
        show_error(msg::NoMemory);
        return;
    }
    NewFileName name;
    if (read_new_file_name(" Copy File ", "Copy From : ", "Copy To   : ", record, name) != 1)
        return;
    std::string source = record_dos_name(record);
    std::string target;
    int replace = check_target(source, name, target);
    if (replace < 0 || !copy_bytes(source, target, replace == 1, buffer)) return;

    // A copy in another directory takes the note into that directory's database.
    std::string directory, host_name;
    split_host_path(target, directory, host_name);
    if (!is_current_directory(directory)) {
        if (carry_note_to_directory(directory, host_name, record + NoteOffset) == 1)
            show_error(msg::NotesSaveError);
        shell_close_pulldown();
        return;
    }
    // The new record carries the source's note, taken before the table moves.
    std::array<std::uint8_t, MaxNoteSize> note{};
    std::memcpy(note.data(), record + NoteOffset, static_cast<std::size_t>(Files.NoteSize));
    std::uint8_t *added = append_file_record();
    if (!added) {
        show_error(msg::NoMemory);
        return;
    }
    std::memcpy(added, name.field, NameFieldSize);
    added[NameFieldSize] = 0;
    std::memcpy(added + NoteOffset, note.data(), static_cast<std::size_t>(Files.NoteSize));
    resort_file_table(Config ? Config->SortOrder : SortFullName);
    shell_close_pulldown();
}

} // namespace tvx
