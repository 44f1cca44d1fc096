#include "store/file_table.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/base/memory.h"
#include "platform/fs/dosfs.h"
#include "store/config_block.h"
#include "store/edit_view.h"
#include "store/name_sort.h"

namespace tvx {

FileTableState Files;
const char DeletedNameField[NameFieldSize + 1] = "< Deleted > ";

namespace {

int note_size_in_use() {
    int n = Files.NoteSize;
    if (n < 1 || n > MaxNoteSize) n = Config ? Config->NoteSize : DefaultNoteSize;
    if (n < 1 || n > MaxNoteSize) n = DefaultNoteSize;
    return n;
}

// The table after a failed scan: empty, nothing current.
void empty_table() {
    release_file_table();
    Files.DirectorySize = 0;
    reset_edit_view();
}

// The failure for lack of storage: the table empty.
TableLoad lack_of_storage() {
    empty_table();
    return TableLoad::NoMemory;
}

} // namespace

void make_name_field(const char *dos_name, std::uint8_t field[NameFieldSize]) {
    dos_pack_name(dos_name, field);
}

std::string name_field_to_dos(const std::uint8_t field[NameFieldSize]) {
    if (std::memcmp(field, DeletedNameField, NameFieldSize) == 0) return "";
    std::string name;
    for (int i = 0; i < 8 && field[i] != 0 && field[i] != ' '; ++i)
        name += char(field[i]);
    if (field[8] == '.') {
        name += '.';
        for (int i = 9; i < NameFieldSize && field[i] != 0; ++i)
            name += char(field[i]);
    }
    return name;
}

TableLoad load_file_table(LoadProgress progress) {
    if (progress) progress(LoadStep::Scanning);
    Files.ListingError = 0;
    std::size_t count = 0;
    std::uint64_t total_size = 0;
    int listed = dos_list_directory(count, total_size);
    // A directory too large for the listing's own memory is the failure for lack of storage.
    if (listed == 2) return lack_of_storage();
    if (listed == 1) {
        // Not an empty directory: one whose files are unknown, which is said with its cause.
        int cause = errno;
        empty_table();
        Files.ListingError = cause ? cause : EIO;
        return TableLoad::ListingFailed;
    }
    if (count == 0) {
        empty_table();
        return TableLoad::NoFiles;
    }
    Files.NoteSize = note_size_in_use();
    Files.RecordSize = Files.NoteSize + NoteOffset;
    std::size_t table_size = count * static_cast<std::size_t>(Files.RecordSize);
    release_file_table();
    // Exactly the table: a record added later (a copy) grows it then.
    auto *storage = static_cast<std::uint8_t *>(mem_alloc(table_size));
    if (!storage) return lack_of_storage();
    Files.storage = storage;
    Files.capacity = table_size;
    Files.table_size = table_size;
    Files.EntryCount = count;
    std::memset(storage, ' ', table_size);
    reset_edit_view();
    // Every name is unique, so the full-name sort of the listing's order is the listing in
    // order of its names: taken in that order, the sort finds the table sorted in one pass.
    int order = Config ? Config->SortOrder : SortFullName;
    if (!dos_listed_names(storage, static_cast<std::size_t>(Files.RecordSize),
                          sorts_by_full_name(order)))
        return lack_of_storage();
    for (std::size_t i = 0; i < count; ++i)
        Files.record(i)[NameFieldSize] = 0;
    Files.DirectorySize = total_size;
    if (Files.EntryCount > 1) {
        if (progress) progress(LoadStep::Sorting);
        sort_file_table(order);
        reset_edit_view();
    }
    return TableLoad::Loaded;
}

std::uint8_t *append_file_record() {
    if (!Files.storage || Files.RecordSize <= 0) return nullptr;
    const std::size_t record = static_cast<std::size_t>(Files.RecordSize);
    const std::size_t size = Files.table_size + record;
    if (size > Files.capacity) {
        // A quarter again as much room (at least a record): copies one after another move
        // the table now and then, not each time.
        std::size_t capacity = std::max(size, Files.table_size + Files.table_size / 4);
        capacity -= capacity % record;
        auto *storage = static_cast<std::uint8_t *>(mem_realloc(Files.storage, capacity));
        if (!storage) return nullptr;
        Files.storage = storage;
        Files.capacity = capacity;
    }
    std::uint8_t *added = Files.storage + Files.table_size;
    std::memset(added, ' ', static_cast<std::size_t>(Files.RecordSize));
    Files.table_size = size;
    Files.EntryCount += 1;
    return added;
}

void release_file_table() {
    if (Files.storage) mem_free(Files.storage);
    Files.storage = nullptr;
    Files.capacity = 0;
    Files.table_size = 0;
    Files.EntryCount = 0;
}

long current_record_index() {
    if (Files.EntryCount == 0) return -1;
    std::size_t i = EditView.TopRecord + static_cast<std::size_t>(EditView.CursorRow);
    return i < Files.EntryCount ? static_cast<long>(i) : -1;
}

} // namespace tvx
