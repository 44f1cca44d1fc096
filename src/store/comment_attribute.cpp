/*
 * Exchanges notes with the comments the file system keeps on files. Picking up fills blank notes
 * of the table from comments. Exporting compares each entry's note and comment with the state last
 * agreed on, held in the ExchangeMemory, lets exchange_side decide between them, then writes,
 * removes or keeps the comment and records the new agreement; it changes no note. Picking up only
 * reads that memory, to leave out comments whose notes were cleared here.
 */
#include "store/comment_attribute.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/dos_comment.h"
#include "platform/fs/dos_file_info.h"
#include "store/descript_ion.h"
#include "store/file_table.h"
#include "store/note_text.h"
#include "store/notes_db.h"

namespace tvx {
namespace {

// The note a comment gives.
std::string comment_note(const std::string &comment) {
    std::string note = utf8_to_note_lenient(comment);
    // gives_comment goes through the same conversion, so a comment counts as equal to the note it
    // would become here.
    fit_note(note, Files.NoteSize);
    return note;
}

} // namespace

void pick_up_comments() {
    // The names go a batch at a time, so that a large table costs no list of them all; the
    // comments found are taken only when no file has said the file system has none.
    constexpr std::size_t Batch = 16384;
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
            // Both lists grow together: blank[k] is the table index behind names[k] and
            // comments[k].
            blank.push_back(i);
            names.push_back(name_field_to_dos(Files.record(i)));
        }
        // With 20000 blank notes, a failure in the second batch also drops what the first one
        // found, and no note is set.
        if (dos_get_comments(names, comments) != CommentDone) return;
        for (std::size_t k = 0; k < blank.size(); ++k)
            if (comments[k].found) found.emplace_back(blank[k], std::move(comments[k].text));
    }
    // A comment whose note was cleared here since it was exported stays out of the notes; the
    // next export takes it away.
    if (!found.empty()) {
        const ExchangeMemory memory = read_memory();
        // Only a comment that still has the remembered text is left out; one edited since then is
        // picked up.
        std::erase_if(found, [&](const std::pair<std::size_t, std::string> &f) {
            if (memory.comments.empty()) return false;
            auto it = memory.comments.find(record_host_name(f.first));
            return it != memory.comments.end() && it->second.cleared_here &&
                   it->second.first_line && it->second.first == f.second;
        });
    }
    for (const auto &[i, text] : found)
        set_record_note(i, comment_note(text));
    if (!found.empty()) notes_as_loaded(); // the comments stay where they are
}

namespace {

bool gives_comment(const std::string &comment, const std::string &note) {
    // Trailing blanks and NULs are dropped on this side only, so note must come without them or
    // the two never match.
    std::string given = comment_note(comment);
    while (!given.empty() && (given.back() == ' ' || given.back() == '\0'))
        given.pop_back();
    return given == note;
}

const char *why_text(ExchangeWhy why) {
    switch (why) {
    case ExchangeWhy::NoteChanged: return "the note changed since the last export";
    case ExchangeWhy::OtherChanged: return "the comment changed since the last export";
    case ExchangeWhy::OtherGone: return "the comment was removed since the last export";
    case ExchangeWhy::NoteLost: return "the note was not cleared here";
    case ExchangeWhy::OtherLater: return "the comment was written after the notes";
    case ExchangeWhy::NotesLater: return "the notes were saved after the comment";
    case ExchangeWhy::AtOnce: return "the comment and the notes were written at once";
    case ExchangeWhy::None: break;
    }
    return "";
}

// A time that can't be had gives 0, which compares as older than any positive time.
long long time_of(const std::string &dos, bool changed) {
    long long t = 0;
    return (changed ? dos_changed_time(dos, t) : dos_modified_time(dos, t)) == 0 ? t : 0;
}

} // namespace

int export_comments(CommentExport &result, DescriptPrefer prefer) {
    result = CommentExport{};
    ExchangeMemory memory = read_memory();
    // Built anew and put in place of memory.comments at the end, so a file no longer in the table
    // drops out.
    std::map<std::string, Agreed> remembered;
    const long long notes_time = time_of(NotesFileName, false);
    for (std::size_t i = 0; i < Files.EntryCount; ++i) {
        std::string note = note_bytes(Files.note(i), Files.NoteSize);
        std::string dos = name_field_to_dos(Files.record(i)), host = record_host_name(i);
        std::string comment, reason;
        int r = dos_get_comment(dos, comment);
        if (r == CommentUnsupported) {
            // Leaving here skips write_memory, so this run's agreements are not stored.
            result.unsupported = true;
            return 1;
        }
        bool present = r == CommentDone;
        auto it = memory.comments.find(host);
        const Agreed *a = it == memory.comments.end() ? nullptr : &it->second;
        ExchangeFacts f;
        f.agreed = a != nullptr;
        f.note_changed = a && note_changed_since(*a, note);
        f.note_lost = a && note_lost_since(*a, note);
        // A comment that appeared, vanished or has another text has changed; first_line tells
        // whether there was one at the last agreement.
        f.other_changed = a && (present != a->first_line || (present && comment != a->first));
        f.other_gone = !present;
        f.note_blank = note.empty();
        f.other_blank = !present || comment.find_first_not_of(" \t") == std::string::npos;
        f.gives = present ? gives_comment(comment, note) : note.empty();
        f.prefer = prefer;
        long long comment_time = present ? time_of(dos, true) : 0;
        // A comment of time 200 against notes of 100 gives 1; an absent comment has time 0 and
        // gives -1.
        f.later = comment_time > notes_time ? 1 : comment_time < notes_time ? -1 : 0;
        const ExchangeVerdict v = exchange_side(f);
        auto named = [&](const std::string &what) {
            result.said.push_back(escape_name(host) + ": " + what);
        };
        if (v.side == ExchangeSide::Agree) {
            if (!note.empty() && present) ++result.same;
            // An empty note without an earlier agreement adds no record.
            if (a || !note.empty()) remembered[host] = Agreed{note, comment, "", present};
            continue;
        }
        if (v.side != ExchangeSide::Notes) {
            if (v.contested) {
                ++result.kept;
                if (prefer == DescriptPrefer::Later)
                    named(std::string("the comment is kept: ") + why_text(v.why) +
                          " (--prefer-notes writes the note)");
            }
            // The old agreement stays, not the present state, so the next export still sees the
            // difference.
            if (a) remembered[host] = *a;
            continue;
        }
        if (v.by_time() && present)
            named(std::string(note.empty() ? "the comment of the cleared note is removed: "
                                           : "the comment is replaced by the note: ") +
                  why_text(v.why) + " (--prefer-descript keeps it)");
        // An empty note takes its comment away. After the removal no agreement is kept, so the
        // file has no history at the next export.
        if (note.empty()) {
            r = present ? dos_remove_comment(dos, reason) : CommentDone;
            if (r == CommentDone && present) ++result.removed;
        } else {
            std::string text = note_to_utf8(Files.note(i), Files.NoteSize);
            r = dos_set_comment(dos, text, reason);
            if (r == CommentDone) {
                ++result.written;
                // The exact text written is remembered beside the note: the next export compares
                // the comment with it byte for byte and must not take this write for a change.
                remembered[host] = Agreed{note, text, "", true};
            }
        }
        if (r == CommentUnsupported) {
            result.unsupported = true;
            return 1;
        }
        if (r != CommentDone) {
            result.failures.push_back(escape_name(host) + ": " + reason);
            // The file keeps its former agreement, as nothing new was agreed, and the loop goes on
            // with the others.
            if (a) remembered[host] = *a;
        }
    }
    memory.comments = std::move(remembered);
    write_memory(memory);
    return result.failures.empty() ? 0 : 1;
}

} // namespace tvx
