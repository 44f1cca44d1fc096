#include "store/comment_attribute.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/dos_comment.h"
#include "store/file_table.h"
#include "store/note_text.h"
#include "store/notes_db.h"

namespace tvx {
namespace {

// The note a comment gives.
std::string comment_note(const std::string &comment) {
    std::string note = utf8_to_note_lenient(comment);
    fit_note(note, Files.NoteSize);
    return note;
}

} // namespace

void pick_up_comments() {
    // The names go a batch at a time, so that a large table costs no list of them all; the
    // comments found are taken only when no file has said the file system has none.
    constexpr std::size_t Batch = 4096;
    if (dos_listing_found_no_comments()) return; // none to pick up: no name need be made
    std::vector<std::size_t> blank;
    std::vector<std::string> names;
    std::vector<DosComment> comments;
    std::vector<std::pair<std::size_t, std::string>> found;
    for (std::size_t i = 0; i < Files.EntryCount;) {
        blank.clear();
        names.clear();
        for (; i < Files.EntryCount && blank.size() < Batch; ++i) {
            if (!note_is_blank(Files.note(i), Files.NoteSize)) continue;
            blank.push_back(i);
            names.push_back(name_field_to_dos(Files.record(i)));
        }
        if (dos_get_comments(names, comments) != CommentDone) return;
        for (std::size_t k = 0; k < blank.size(); ++k)
            if (comments[k].found) found.emplace_back(blank[k], std::move(comments[k].text));
    }
    for (const auto &[i, text] : found)
        set_record_note(i, comment_note(text));
    if (!found.empty()) notes_as_loaded(); // the comments stay where they are
}

int export_comments(CommentExport &result) {
    result = CommentExport{};
    for (std::size_t i = 0; i < Files.EntryCount; ++i) {
        const std::uint8_t *note = Files.note(i);
        if (note_is_blank(note, Files.NoteSize)) continue;
        std::string dos = name_field_to_dos(Files.record(i));
        std::string old;
        int r = dos_get_comment(dos, old);
        if (r == CommentDone && comment_note(old) == note_bytes(note, Files.NoteSize)) {
            ++result.written;
            continue;
        }
        std::string reason;
        if (r != CommentUnsupported)
            r = dos_set_comment(dos, note_to_utf8(note, Files.NoteSize), reason);
        if (r == CommentUnsupported) {
            result.unsupported = true;
            return 1;
        }
        if (r == CommentDone)
            ++result.written;
        else
            result.failures.push_back(escape_name(record_host_name(i)) + ": " + reason);
    }
    return result.failures.empty() ? 0 : 1;
}

} // namespace tvx
