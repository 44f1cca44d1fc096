/*
 * Changes the note length of the whole table by filling a second block and swapping it in, so a
 * failed allocation leaves the old table untouched.
 */
#include "store/note_size.h"

#include <cstdint>
#include <cstring>

#include "platform/base/memory.h"
#include "store/config_block.h"
#include "store/edit_view.h"
#include "store/file_table.h"

namespace tvx {

Relayout apply_note_size(int new_size) {
    // Tested before the re-layout, which overwrites Files.NoteSize.
    if (new_size < Files.NoteSize) {
        Config->NoteSize = static_cast<std::int16_t>(new_size);
        return relayout_notes(new_size);
    }
    Relayout r = relayout_notes(new_size);
    if (r == Relayout::Done) Config->NoteSize = static_cast<std::int16_t>(new_size);
    return r;
}

Relayout relayout_notes(int new_size) {
    if (new_size == Files.NoteSize) return Relayout::Unchanged;
    const int record_size = new_size + NoteOffset;
    const std::size_t table_size = Files.EntryCount * static_cast<std::size_t>(record_size);
    std::uint8_t *storage = nullptr;
    if (table_size > 0) {
        storage = static_cast<std::uint8_t *>(mem_alloc(table_size));
        if (!storage) return Relayout::NoMemory;
        std::memset(storage, ' ', table_size);
        // The fixed part of the record and the shorter of the two notes: from 40 to 60 bytes, 40
        // are copied and 20 stay spaces.
        const std::size_t kept =
            static_cast<std::size_t>(NoteOffset) +
            static_cast<std::size_t>(new_size < Files.NoteSize ? new_size : Files.NoteSize);
        for (std::size_t i = 0; i < Files.EntryCount; ++i)
            std::memcpy(storage + i * record_size, Files.record(i), kept);
    }
    // The old records are released only after the copy, and the count is set again whatever the
    // release leaves in it.
    const std::size_t entries = Files.EntryCount;
    release_file_table();
    Files.storage = storage;
    Files.capacity = table_size;
    Files.table_size = table_size;
    Files.EntryCount = entries;
    Files.RecordSize = record_size;
    Files.NoteSize = new_size;
    reset_edit_view();
    return Relayout::Done;
}

} // namespace tvx
