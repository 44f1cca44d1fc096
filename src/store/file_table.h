#pragma once
// The FileTable: one fixed-size FileRecord per file of the listed directory, in display order:
// a 12-byte name field, a zero byte, NoteSize note bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/ascii.h"
#include "platform/base/packed_key.h"
#include "platform/fs/dos_names.h"

namespace tvx {

constexpr int NameFieldSize = PackedNameSize; // the packed DOS name (dos_pack_name)
constexpr int NoteOffset = 13;

struct FileTableState {
    std::uint8_t *storage = nullptr; // first FileRecord; capacity bytes, table_size of them in use
    std::size_t capacity = 0;
    std::size_t table_size = 0; // EntryCount * RecordSize
    std::size_t EntryCount = 0;
    int RecordSize = 0;
    int NoteSize = 0; // the note length in use, 1 to 255
    std::uint64_t DirectorySize = 0;
    // The errno of a listing that failed (0: listed). The table then shows nothing of the
    // directory, so no save may stand for its notes.
    int ListingError = 0;

    std::uint8_t *record(std::size_t index) const { return storage + index * RecordSize; }
    std::uint8_t *note(std::size_t index) const { return record(index) + NoteOffset; }
    // Just past the last record; nullptr when the table is empty.
    std::uint8_t *TableEnd() const { return EntryCount ? storage + table_size : nullptr; }
};

extern FileTableState Files;

// The name field of a DOS name: "AB.X" -> A B, six spaces, '.', X, NUL, NUL.
void make_name_field(const char *dos_name, std::uint8_t field[NameFieldSize]);
// The key of a name field without regard to letter case (its bytes upper-cased), with place
// beside it: how a stored note finds the file of its name.
inline PackedKey name_field_key(const std::uint8_t *field, std::uint32_t place) {
    std::uint8_t upper[NameFieldSize];
    for (int k = 0; k < NameFieldSize; ++k)
        upper[k] = static_cast<std::uint8_t>(ascii_upper(static_cast<char>(field[k])));
    return PackedKey::of(upper, NameFieldSize, place);
}
// The DOS name back from a name field ("" for a "< Deleted > " record).
std::string name_field_to_dos(const std::uint8_t field[NameFieldSize]);
extern const char DeletedNameField[NameFieldSize + 1]; // "< Deleted > "

// The steps of a load, told as each begins to whoever shows them (a status box): the scan, the
// sort (only of more than one file), the match of the stored notes, and the match done.
enum class LoadStep { Scanning, Sorting, Matching, Matched };
using LoadProgress = void (*)(LoadStep);

enum class TableLoad {
    Loaded,
    NoMemory,      // no storage for the names: the table empty
    ListingFailed, // the directory could not be listed: the table empty, ListingError its cause
    NoFiles,       // the directory holds no file: the table empty
};
// Rebuilds the table from the current directory. progress hears Scanning first and, on
// success, Sorting where there was more than one file; a failure tells no step after it.
TableLoad load_file_table(LoadProgress progress = nullptr);
// Grows the table by one record at its end (storage grown through the failable allocator
// when it has no room left, the records kept): the new record, its bytes blank, or nullptr when no
// memory (the table as it was).
std::uint8_t *append_file_record();
// Releases the storage; the table is empty.
void release_file_table();
// The record under the list cursor, or -1 with an empty table.
long current_record_index();

} // namespace tvx
