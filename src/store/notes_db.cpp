#include "store/notes_db.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include "app/app_state.h"
#include "dialogs/critical_error.h"
#include "dialogs/messages.h"
#include "editor/edit_view.h"
#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "platform/memory.h"
#include "screen/video_setup.h"
#include "store/config_block.h"
#include "store/file_table.h"

namespace tvx {

const char NotesFileName[] = "TAMRO###.DB";

namespace {

// The name field as the matching compares it: letters without regard to case.
std::string match_key(const std::uint8_t *field) {
    return ascii_upper(std::string(reinterpret_cast<const char *>(field), NameFieldSize));
}

bool has_note(std::size_t i) {
    const std::uint8_t *n = Files.note(i);
    for (int k = 0; k < Files.NoteSize; ++k)
        if (n[k] != ' ' && n[k] != 0) return true;
    return false;
}

// The data bytes of the whole database, from its start.
bool read_database(std::string &data) {
    data.clear();
    if (App.NotesHandle <= 0 || dos_seek(App.NotesHandle, 0, SEEK_SET) != 0) return false;
    std::string raw;
    if (dos_read_all(App.NotesHandle, raw) != 0) return false;
    data = text_decode(raw);
    return true;
}

void close_notes_handle() {
    if (App.NotesHandle > 0) dos_close(App.NotesHandle);
    App.NotesHandle = -1;
}

int save_failed() {
    show_error(msg::NotesSaveError);
    if (CriticalErrorFlag == 'Y') CriticalErrorFlag = 'N'; // the 1011 box has said it
    return 1;
}

} // namespace

std::string text_encode(const std::string &data) {
    std::string out;
    out.reserve(data.size() + data.size() / 16);
    std::size_t start = 0;
    for (std::size_t i = data.find('\n'); i != std::string::npos; i = data.find('\n', i + 1)) {
        out.append(data, start, i - start);
        out += "\r\n";
        start = i + 1;
    }
    out.append(data, start, std::string::npos);
    return out;
}

std::string text_decode(const std::string &bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t start = 0;
    for (std::size_t i = bytes.find("\r\n"); i != std::string::npos;
         i = bytes.find("\r\n", i + 1)) {
        out.append(bytes, start, i - start); // the 13 before a 10 is dropped
        start = i + 1;
    }
    out.append(bytes, start, std::string::npos);
    return out;
}

void open_notes_db() {
    close_notes_handle();
    int h = dos_open(NotesFileName, DosReadWriteMode);
    // A read-only database is still read (its notes must not silently vanish).
    if (h < 0 && dos_file_exists(NotesFileName)) h = dos_open(NotesFileName, DosReadOnlyMode);
    App.NotesHandle = h;
    if (h > 0) read_db_header();
}

void read_db_header() {
    if (App.NotesHandle <= 0 || dos_seek(App.NotesHandle, 0, SEEK_SET) != 0) return;
    // Two data bytes take at most four file bytes, and one more shows whether a 13 is data.
    char raw[5];
    long got = dos_read(App.NotesHandle, raw, sizeof raw);
    std::string data = text_decode(std::string(raw, got > 0 ? static_cast<std::size_t>(got) : 0));
    if (data.empty()) return;
    auto note_size = static_cast<std::uint8_t>(data[0]);
    if (note_size >= 1) { // 0 is no note length
        Files.NoteSize = note_size;
        if (Config) Config->NoteSize = note_size;
    }
    if (data.size() < 2) return;
    if (Config) Config->SortOrder = static_cast<std::uint8_t>(data[1]);
}

int match_notes() {
    status_box(" Matching ", 1);
    if (App.NotesHandle <= 0) {
        status_box("", 2);
        return -1;
    }
    std::string data;
    read_database(data);
    // The stored records are laid out by the database's own note length.
    int stored_note = data.empty() ? 0 : static_cast<std::uint8_t>(data[0]);
    std::size_t stored_size = static_cast<std::size_t>(stored_note) + NoteOffset;
    std::size_t buffer_size = 2 * std::max<std::size_t>(stored_size, Files.RecordSize);
    auto *buffer = static_cast<std::uint8_t *>(mem_alloc(buffer_size));
    if (!buffer) {
        show_error(msg::MatchAlloc);
        status_box("", 2);
        return 1;
    }
    std::memset(buffer, ' ', stored_size);
    if (stored_note > 0 && Files.EntryCount > 0 && data.size() > 2) {
        // The first FileRecord of each name.
        std::unordered_map<std::string, std::size_t> first;
        first.reserve(Files.EntryCount);
        for (std::size_t i = 0; i < Files.EntryCount; ++i)
            first.emplace(match_key(Files.record(i)), i);
        int copied = stored_note < Files.NoteSize ? stored_note : Files.NoteSize;
        // In file order, so that of two stored records of one name the later one wins. A short
        // last record keeps what the one before left in the buffer.
        for (std::size_t pos = 2; pos < data.size(); pos += stored_size) {
            std::size_t n = std::min(stored_size, data.size() - pos);
            std::memcpy(buffer, data.data() + pos, n);
            auto it = first.find(match_key(buffer));
            if (it != first.end()) std::memcpy(Files.note(it->second), buffer + NoteOffset, copied);
        }
    }
    mem_free(buffer);
    status_box("", 2);
    return 0;
}

void compact_file_table() {
    std::size_t size = static_cast<std::size_t>(Files.RecordSize);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < Files.EntryCount; ++i) {
        if (!has_note(i)) continue;
        if (kept != i) std::memmove(Files.record(kept), Files.record(i), size);
        ++kept;
    }
    Files.EntryCount = kept;
    Files.table_size = kept * size;
}

int save_notes(int compact) {
    // The new contents are put together aside, so that a failed save leaves the table too.
    std::string data;
    std::size_t kept = 0;
    if (Files.EntryCount > 0 && Files.storage) {
        data.reserve(2 + Files.table_size);
        data += static_cast<char>(Files.NoteSize);
        data += static_cast<char>(Config ? Config->SortOrder & 0xFF : 1);
        for (std::size_t i = 0; i < Files.EntryCount; ++i) {
            if (compact && !has_note(i)) continue;
            data.append(reinterpret_cast<const char *>(Files.record(i)), Files.RecordSize);
            ++kept;
        }
    }
    if (kept == 0) {
        // Nothing to keep: no database at all.
        if (dos_file_exists(NotesFileName) && dos_delete(NotesFileName) != 0) return save_failed();
        close_notes_handle();
        if (compact) compact_file_table();
        return 0;
    }
    std::string bytes = text_encode(data);
    int handle = -1;
    if (dos_replace_file(NotesFileName, bytes.data(), bytes.size(), &handle) != 0)
        return save_failed();
    close_notes_handle();
    App.NotesHandle = handle;
    if (compact) compact_file_table();
    return 0;
}

int delete_all_notes() {
    if (ask_yes_no(msg::DeleteAllNotes) != 'Y') return 0;
    if (App.NotesHandle > 0) {
        close_notes_handle();
        dos_delete(NotesFileName);
    }
    reset_edit_view();
    set_cursor_position(18, 4);
    App.ListChanged = -1; // the table is rebuilt with blank notes: the list must show them
    if (load_file_table() != 0) return 1;
    if (match_notes() == 1) return 1;
    return 0;
}

} // namespace tvx
