#include "app/script_modes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/error_output.h"
#include "app/program.h"
#include "commands/save.h"
#include "dialogs/messages.h"
#include "dialogs/store_messages.h"
#include "platform/base/ascii.h"
#include "platform/base/code_page.h"
#include "platform/base/critical.h"
#include "platform/fs/directory_walk.h"
#include "platform/fs/dos_disks.h"
#include "platform/fs/dos_handles.h"
#include "platform/fs/dos_listing.h"
#include "platform/fs/samba_case.h"
#include "platform/state/state_files.h"
#include "store/comment_attribute.h"
#include "store/config_block.h"
#include "store/config_file.h"
#include "store/descript_ion.h"
#include "store/directory_load.h"
#include "store/file_table.h"
#include "store/note_text.h"
#include "store/notes_db.h"
#include "store/notes_follow.h"
#include "store/notes_recovery.h"
#include "store/one_note.h"

namespace tvx {

namespace {

void hold(std::vector<std::string> &held, const std::vector<std::string> &messages) {
    held.insert(held.end(), messages.begin(), messages.end());
}

// A database that is there but cannot be read: nothing is being saved, so the script modes
// say so with the cause rather than with the save's message.
std::vector<std::string> script_load_messages(const LoadOutcome &outcome) {
    if (outcome.result == LoadResult::NotesUnreadable)
        return {std::string("cannot read '") + NotesFileName +
                "': " + std::strerror(outcome.cause)};
    return load_messages(outcome);
}

// The cause of the first write to standard output that failed (0: none failed): a later
// fflush or ferror no longer knows it.
int WriteErrno = 0;

void put(std::FILE *out, const char *data, std::size_t n) {
    if (n == 0) return;
    errno = 0;
    if (std::fwrite(data, 1, n, out) != n && WriteErrno == 0) WriteErrno = errno ? errno : EIO;
}
void put(std::FILE *out, const std::string &text) {
    put(out, text.data(), text.size());
}

// The end of a field: a tab, or the record's line end; with -z always a NUL.
void end_field(std::string &text, bool null, bool last) {
    text += null ? '\0' : last ? '\n' : '\t';
}

// A note as it is, in UTF-8 (for -z): the blanks at its end left out, a zero byte a blank.
std::string raw_note(const std::uint8_t *note, int size) {
    int n = size;
    while (n > 0 && (note[n - 1] == ' ' || note[n - 1] == 0))
        --n;
    std::string text = note_to_utf8(note, n);
    for (char &c : text)
        if (c == '\0') c = ' ';
    return text;
}

} // namespace

int load_notes(NotesLock lock, std::vector<std::string> &held, bool empty_is_listed) {
    read_current_path();
    // The listing first: the look-ups of the options and notes files take its names.
    dos_begin_listing(false);
    if (ConfigResult read = load_config(); read != ConfigResult::Done) {
        hold(held, config_messages(read));
        return 1;
    }
    // Every state of the database but Opened ends this load: nothing is told on the way.
    const LoadOutcome loaded =
        load_directory({.lock = lock, .needs_database = true, .comments = true});
    // A state directory that cannot be used is said (and the status says it too).
    if (!loaded.state_problem.empty()) held.push_back(loaded.state_problem);
    // An empty directory lists nothing, as ls does.
    if (empty_is_listed && loaded.result == LoadResult::NoFiles) return held.empty() ? 0 : 1;
    hold(held, script_load_messages(loaded));
    return loaded.loaded() ? 0 : 1;
}

namespace {

// The notes that followed their files at the load, said once (the full screen shows a box).
void tell_followed(std::FILE *err) {
    if (std::size_t n = followed_at_last_load()) print_error(err, followed_message(n));
    if (std::size_t n = cut_at_last_load()) print_error(err, cut_message(n, Files.NoteSize));
}

std::string plural(std::size_t n, const char *word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Appends a host name as escape_name spells it: printable ASCII but the backslash as it is.
void append_name(std::string &out, const char *name) {
    const char *p = name;
    while (*p >= 0x20 && *p < 0x7F && *p != '\\')
        ++p;
    if (!*p)
        out.append(name, static_cast<std::size_t>(p - name));
    else
        out += escape_name(name);
}

// Appends a note as escape_note spells it: printable ASCII but the backslash as it is, the
// blanks at its end left out.
void append_note(std::string &out, const std::uint8_t *note, int size) {
    int n = size;
    while (n > 0 && (note[n - 1] == ' ' || note[n - 1] == 0))
        --n;
    for (int k = 0; k < n; ++k) {
        if (note[k] < 0x20 || note[k] >= 0x7F || note[k] == '\\') {
            out += escape_note(note, size);
            return;
        }
    }
    out.append(reinterpret_cast<const char *>(note), static_cast<std::size_t>(n));
}

// The host name of record i as the listing just made showed it: no call to the host.
void append_host_name(std::string &out, std::size_t i) {
    std::string dos = name_field_to_dos(Files.record(i));
    const char *host = dos.empty() ? nullptr : dos_listed_host(dos.c_str());
    if (host)
        append_name(out, host);
    else
        out += escape_name(record_host_name(i));
}

// The host name of record i as the listing showed it, as it is.
std::string host_name_of(std::size_t i) {
    std::string dos = name_field_to_dos(Files.record(i));
    const char *host = dos.empty() ? nullptr : dos_listed_host(dos.c_str());
    return host ? std::string(host) : record_host_name(i);
}

int list_notes(const CommandLine &line, std::FILE *out) {
    // The records listed, in the byte order of their host names (as ls), or in the table's. The
    // names are the listing's own, pointed at rather than copied: only a file the listing does
    // not show under its DOS name has a string of its own here.
    std::vector<std::size_t> order;
    std::vector<const char *> names;
    std::deque<std::string> unlisted;
    for (std::size_t i = 0; i < Files.EntryCount; ++i)
        if (line.all || !note_is_blank(Files.note(i), Files.NoteSize)) order.push_back(i);
    if (!line.sort_dos) {
        names.resize(Files.EntryCount);
        for (std::size_t i : order) {
            const std::string dos = name_field_to_dos(Files.record(i));
            names[i] = dos.empty() ? nullptr : dos_listed_host(dos.c_str());
            if (!names[i]) names[i] = unlisted.emplace_back(record_host_name(i)).c_str();
        }
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int c = std::strcmp(names[a], names[b]);
            return c < 0 || (c == 0 && a < b);
        });
    }
    // Written a block at a time as it is made: the output of a large directory is never held
    // whole.
    constexpr std::size_t Block = 64 * 1024;
    std::string text;
    text.reserve(Block + 1024);
    for (std::size_t i : order) {
        if (line.dos_names) {
            const std::string dos = name_field_to_dos(Files.record(i));
            text += line.null ? dos : escape_name(dos);
            end_field(text, line.null, false);
        }
        if (line.null)
            text += names.empty() ? host_name_of(i) : names[i];
        else if (!names.empty())
            append_name(text, names[i]);
        else
            append_host_name(text, i);
        end_field(text, line.null, false);
        if (line.null)
            text += raw_note(Files.note(i), Files.NoteSize);
        else
            append_note(text, Files.note(i), Files.NoteSize);
        end_field(text, line.null, true);
        if (text.size() >= Block) {
            put(out, text);
            text.clear();
        }
    }
    put(out, text);
    return 0;
}

// The record of a DOS name, or -1. The table is in the order of its sort key and, among
// equal keys, mostly of the whole name field: a binary search finds the run of the key, a look
// along it the record; a table in some other order is looked through.
long record_of_dos(const std::string &dos) {
    if (dos.empty()) return -1;
    std::uint8_t wanted[NameFieldSize];
    make_name_field(dos.c_str(), wanted);
    int order = (Config ? Config->SortOrder : 1) & 0xFF;
    const std::size_t from = order == 3 ? 9 : 0, length = order == 3 ? 3 : order == 2 ? 8 : 12;
    auto key_cmp = [&](std::size_t i) {
        return std::memcmp(Files.record(i) + from, wanted + from, length);
    };
    auto is_it = [&](std::size_t i) {
        return std::memcmp(Files.record(i), wanted, NameFieldSize) == 0 &&
               name_field_to_dos(Files.record(i)) == dos;
    };
    std::size_t low = 0, high = Files.EntryCount;
    while (low < high) {
        std::size_t mid = low + (high - low) / 2;
        if (key_cmp(mid) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    for (std::size_t i = low; i < Files.EntryCount && key_cmp(i) == 0; ++i)
        if (is_it(i)) return static_cast<long>(i);
    for (std::size_t i = 0; i < Files.EntryCount; ++i)
        if (is_it(i)) return static_cast<long>(i);
    return -1;
}

// The record of the file base names: the host name as it is; where none is, a DOS name in any
// letter case (as a DOS or Windows client of a Samba share names the file), else the host name
// in another letter case (the first such in byte order). -1 when none.
long find_record(const std::string &base) {
    if (base.empty()) return -1;
    char dos[DosNameSize];
    if (dos_listed_dos_name(base.c_str(), dos))
        if (long i = record_of_dos(dos); i >= 0) return i;
    if (long i = record_of_dos(ascii_upper(base)); i >= 0) return i;
    std::string folded = samba_upper(base);
    long found = -1;
    std::string best;
    for (std::size_t i = 0; i < Files.EntryCount; ++i) {
        std::string dos = name_field_to_dos(Files.record(i));
        const char *listed = dos.empty() ? nullptr : dos_listed_host(dos.c_str());
        std::string host = listed ? std::string(listed) : record_host_name(i);
        if ((found < 0 || host < best) && samba_upper(host) == folded) {
            found = static_cast<long>(i);
            best = std::move(host);
        }
    }
    return found;
}

// The note of --note FILE, after FILE's name where several are named.
void print_note(const CommandLine &line, std::FILE *out, bool named, const std::uint8_t *note,
                int size) {
    std::string text;
    if (named) {
        text += line.null ? line.file : escape_name(line.file);
        end_field(text, line.null, false);
    }
    text += line.null ? raw_note(note, size) : escape_note(note, size);
    end_field(text, line.null, true);
    put(out, text);
}

// The TEXT of --note FILE TEXT as note bytes; false when it cannot be one (said on err).
bool note_of_text(const CommandLine &line, std::FILE *err, std::string &note) {
    char32_t lacking;
    if (utf8_to_note(line.text, note, lacking, false) == 0) return true;
    print_error(err, escape_name(line.file) + ": the note " +
                         (lacking == static_cast<char32_t>(-1)
                              ? std::string("is not UTF-8")
                              : "holds " + unicode_name(lacking) + ", which code page 437 lacks") +
                         "; the note is not changed");
    return false;
}

void print_cut(const CommandLine &line, std::FILE *err, int size) {
    print_error(err,
                escape_name(line.file) + ": note cut to " + std::to_string(size) + " characters");
}

// --note FILE [TEXT]: FILE is a path; the note lives in its directory's database.
// With --files-from several files are named: each printed note follows its name.
int note_of_file(const CommandLine &line, std::FILE *out, std::FILE *err,
                 std::vector<std::string> &held, bool named = false) {
    std::size_t slash = line.file.find_last_of('/');
    std::string base = slash == std::string::npos ? line.file : line.file.substr(slash + 1);
    if (slash != std::string::npos &&
        enter_directory(slash == 0 ? "/" : line.file.substr(0, slash), err) != 0)
        return 1;
    // A note read needs the names and the database alone where a load would follow no note
    // and take no comment for it: the same words from the same bytes.
    read_current_path();
    std::string stored;
    if (read_one_note(base, stored, line.set_note) == OneNote::Found) {
        const int size = static_cast<int>(stored.size());
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(stored.data());
        if (!line.set_note) {
            print_note(line, out, named, bytes, size);
            return 0;
        }
        std::string note;
        if (!note_of_text(line, err, note)) return 1;
        const bool cut = fit_note(note, size);
        if (note == note_bytes(bytes, size)) {
            if (cut) print_cut(line, err, size);
            return 0;
        }
        note.resize(static_cast<std::size_t>(size), ' ');
        SaveOutcome saved;
        const OneNoteSave wrote = save_one_note(note, saved);
        if (wrote != OneNoteSave::WholeLoad) {
            if (cut) print_cut(line, err, size);
            hold(held, save_messages(saved, true));
            return wrote == OneNoteSave::Saved ? 0 : 1;
        }
        // Changed meanwhile: the whole load, as if none of this had been.
        close_directory_files();
    }
    if (load_notes(line.set_note ? NotesLock::Wait : NotesLock::None, held) != 0) return 1;
    tell_followed(err);
    std::string name = escape_name(line.file);
    long found = find_record(base);
    if (found < 0) {
        print_error(err, name + ": not a listed file of its directory");
        return 1;
    }
    auto i = static_cast<std::size_t>(found);
    if (!line.set_note) {
        print_note(line, out, named, Files.note(i), Files.NoteSize);
        return 0;
    }
    std::string note;
    if (!note_of_text(line, err, note)) return 1;
    if (fit_note(note, Files.NoteSize)) print_cut(line, err, Files.NoteSize);
    if (note == note_bytes(Files.note(i), Files.NoteSize)) return 0;
    set_record_note(i, note);
    const SaveOutcome saved = save_notes_waiting(1); // nobody to ask about a clash
    if (saved.saved()) {
        // Saved: what is said (a damaged file kept aside, "1013") is a warning.
        for (const std::string &text : save_messages(saved, true))
            print_error(err, text);
        return 0;
    }
    hold(held, save_messages(saved, true));
    return 1;
}

int report_descript(int status, const DescriptReport &report, const std::string &summary,
                    std::FILE *out, std::FILE *err) {
    for (const std::string &s : report.said)
        print_error(err, s);
    if (!report.error.empty()) print_error(err, report.error);
    if (report.no_memory) print_error(err, msg::NoMemory);
    if (report.done) put(out, summary + "\n");
    return status;
}

DescriptPrefer prefer_of(const CommandLine &line) {
    return line.prefer == 1   ? DescriptPrefer::Notes
           : line.prefer == 2 ? DescriptPrefer::Descript
                              : DescriptPrefer::Later;
}

int export_descript_notes(const CommandLine &line, std::FILE *out, std::FILE *err) {
    DescriptReport r;
    int status = export_descript(r, prefer_of(line));
    return report_descript(status, r,
                           plural(r.written, "note") + " written to descript.ion, " +
                               std::to_string(r.same) + " there already, " +
                               plural(r.kept, "description") + " kept, " +
                               plural(r.removed, "line") + " of cleared notes removed",
                           out, err);
}

int import_descript_notes(const CommandLine &line, std::FILE *out, std::FILE *err,
                          std::vector<std::string> &held) {
    DescriptReport r;
    int status = import_descript(r, prefer_of(line));
    // A notes file another program was writing: the save made again once it is done.
    if (r.save.result == SaveResult::BeingWritten) {
        const std::string state_problem = r.save.state_problem; // said once a run
        r.save = save_notes_waiting(1);
        if (r.save.state_problem.empty()) r.save.state_problem = state_problem;
        if (!r.save.saved() && status == 0) status = 1;
    }
    hold(held, save_messages(r.save, true));
    return report_descript(status, r,
                           plural(r.taken, "description") + " taken from descript.ion, " +
                               std::to_string(r.cut) + " cut to " + std::to_string(Files.NoteSize) +
                               " characters, " + plural(r.kept, "note") + " kept, " +
                               std::to_string(r.cleared) + " cleared",
                           out, err);
}

int export_xattr_notes(const CommandLine &line, std::FILE *out, std::FILE *err) {
    CommentExport r;
    int status = export_comments(r, prefer_of(line));
    for (const std::string &s : r.said)
        print_error(err, s);
    for (const std::string &f : r.failures)
        print_error(err, f + ": user.xdg.comment not written");
    if (r.unsupported) {
        print_error(err, "this file system has no extended attributes: no note was written");
        return status;
    }
    put(out, plural(r.written, "note") + " written to user.xdg.comment, " + std::to_string(r.same) +
                 " there already, " + plural(r.kept, "comment") + " kept, " +
                 plural(r.removed, "comment") + " of cleared notes removed\n");
    return status;
}

int run_on_directory(const CommandLine &line, std::FILE *out, std::FILE *err,
                     std::vector<std::string> &held) {
    if (line.mode == RunMode::Note) return note_of_file(line, out, err, held);
    // Only the modes that may save need the lock; one that only reads needs none.
    NotesLock lock = line.mode == RunMode::List ? NotesLock::None : NotesLock::Wait;
    if (enter_directory(line.directory, err) != 0 ||
        load_notes(lock, held, line.mode == RunMode::List) != 0)
        return 1;
    tell_followed(err);
    switch (line.mode) {
    case RunMode::List: return list_notes(line, out);
    case RunMode::ExportDescript: return export_descript_notes(line, out, err);
    case RunMode::ImportDescript: return import_descript_notes(line, out, err, held);
    case RunMode::ExportXattr: return export_xattr_notes(line, out, err);
    default: return 2;
    }
}

std::string absolute_path(const std::string &path) {
    if (!path.empty() && path[0] == '/') return path;
    std::string here;
    if (dos_get_current_directory(here) != 0) return path;
    if (path.empty() || path == ".") return here;
    return (here == "/" ? "" : here) + "/" + path;
}

std::string state_problem_text() {
    std::string problem = follow_state_problem();
    return problem.empty() ? std::string(std::strerror(errno ? errno : EIO)) : problem;
}

// --lost [DIR]: PATH, NOTE and the time it was kept, oldest first; --lost --forget PATH.
int lost_notes(const CommandLine &line, std::FILE *out, std::FILE *err) {
    if (!line.restore_to.empty()) {
        int result = restore_lost_note(absolute_path(line.file), absolute_path(line.restore_to));
        if (result == -1) print_error(err, escape_name(line.file) + ": no note is kept for it");
        if (result == 2) print_error(err, escape_name(line.restore_to) + ": no such file");
        if (result == 1)
            print_error(err, "the lost notes cannot be written: " + state_problem_text());
        return result == 0 ? 0 : 1;
    }
    if (line.forget) {
        std::string path = absolute_path(line.file);
        int result = forget_lost_note(path);
        if (result == -1) print_error(err, escape_name(line.file) + ": no note is kept for it");
        if (result == 1)
            print_error(err, "the lost notes cannot be written: " + state_problem_text());
        return result == 0 ? 0 : 1;
    }
    std::string only;
    if (!line.directory.empty()) {
        if (enter_directory(line.directory, err) != 0) return 1;
        if (dos_get_current_directory(only) != 0) return 1;
        if (only != "/") only += '/';
    }
    std::vector<LostNote> lost;
    if (read_lost_notes(lost) != 0) {
        print_error(err, "the lost notes cannot be read: " + state_problem_text());
        return 1;
    }
    std::string text;
    for (const LostNote &n : lost) {
        if (!only.empty() && (n.path.compare(0, only.size(), only) != 0 ||
                              n.path.find('/', only.size()) != std::string::npos))
            continue;
        const auto *note = reinterpret_cast<const std::uint8_t *>(n.note.data());
        const int size = static_cast<int>(n.note.size());
        text += line.null ? n.path : escape_name(n.path);
        end_field(text, line.null, false);
        text += line.null ? raw_note(note, size) : escape_note(note, size);
        end_field(text, line.null, false);
        text += local_time_text(n.time);
        end_field(text, line.null, true);
    }
    put(out, text);
    return 0;
}

// The lines of --find for the current directory: its noted files whose note holds wanted
// (note bytes upper-cased in the notes' code page; none when the page cannot hold the text),
// each path after shown. True when there was one.
bool find_here(const std::optional<std::string> &wanted, const std::string &shown, bool null,
               std::FILE *out, std::vector<std::string> &held, std::size_t &followed) {
    read_current_path();
    if (ConfigResult read = load_config(); read != ConfigResult::Done) {
        hold(held, config_messages(read));
        return false;
    }
    if (NotesOpen opened = open_notes_db(NotesLock::None); opened != NotesOpen::Opened) {
        hold(held, script_load_messages(outcome_of(opened)));
        return false;
    }
    if (TableLoad listed = load_file_table(); listed != TableLoad::Loaded) {
        // A folder without files has no notes to search.
        if (listed != TableLoad::NoFiles) hold(held, load_messages(outcome_of(listed)));
        return false;
    }
    if (MatchResult matched = match_notes();
        matched != MatchResult::Matched && matched != MatchResult::NoDatabase) {
        if (matched == MatchResult::NoMemory)
            hold(held, load_messages({LoadResult::NoMemoryForNotes}));
        return false;
    }
    followed += followed_at_last_load();
    std::string text;
    for (std::size_t i = 0; i < Files.EntryCount; ++i) {
        if (note_is_blank(Files.note(i), Files.NoteSize)) continue;
        if (!wanted) continue;
        std::string note = page_upper(note_bytes(Files.note(i), Files.NoteSize));
        for (char &c : note) // a NUL reads as the space it shows
            if (c == 0) c = ' ';
        if (note.find(*wanted) == std::string::npos) continue;
        text += null ? shown + record_host_name(i) : escape_name(shown + record_host_name(i));
        end_field(text, null, false);
        text += null ? raw_note(Files.note(i), Files.NoteSize)
                     : escape_note(Files.note(i), Files.NoteSize);
        end_field(text, null, true);
    }
    put(out, text);
    return !text.empty();
}

// --find TEXT [DIR...]: every noted file of the databases under the directories whose note
// holds TEXT, letters in any case. As grep: 0 found, 1 none, 2 for any error (a directory
// missing or unreadable, a database that cannot be read, a write error), found or not.
int find_notes(const CommandLine &line, const std::vector<std::string> &named, std::FILE *out,
               std::FILE *err) {
    // The text as note bytes of the code page, its letters folded as the notes' are.
    std::optional<std::string> wanted;
    std::string bytes;
    char32_t lacking = 0;
    if (utf8_to_note(line.text, bytes, lacking, false) == 0) wanted = page_upper(bytes);
    std::vector<std::string> roots = named;
    const bool given = !roots.empty() || !line.files_from.empty();
    if (roots.empty() && line.files_from.empty()) roots.emplace_back(".");
    std::string start;
    if (dos_get_current_directory(start) != 0) return 2;
    std::vector<std::string> held;
    bool found = false, failed = false;
    std::size_t followed = 0; // said once for the whole search, as --list says it
    for (const std::string &root : roots) {
        dos_set_current_directory(start);
        const std::string base = absolute_path(root);
        // A path as the root was given; below the current directory (no DIR) as grep -r
        // shows it, without "./".
        auto shown_path = [&](const std::string &dir) {
            std::string below = dir.substr(base.size());
            if (given) return root + below;
            return below.empty() ? below : below.substr(1);
        };
        walk_directories(
            base,
            [&](const std::string &dir) {
                if (dos_set_current_directory(dir) != 0) return;
                std::string shown = shown_path(dir);
                if (!shown.empty() && shown.back() != '/') shown += '/';
                found = find_here(wanted, shown, line.null, out, held, followed) || found;
            },
            [&](const std::string &dir, int cause) {
                print_error(err, "cannot read '" + escape_name(shown_path(dir)) +
                                     "': " + std::strerror(cause));
                failed = true;
            });
        close_directory_files();
        release_file_table();
    }
    dos_set_current_directory(start);
    if (followed) print_error(err, followed_message(followed));
    if (report_pending_messages(err, held)) failed = true;
    return failed ? 2 : found ? 0 : 1;
}

// The names of --files-from: its lines, or with -0 its NUL-ended names (an empty one is none).
// False when the file cannot be read (said on err).
bool read_names(const CommandLine &line, std::vector<std::string> &names, std::FILE *err) {
    std::FILE *in = line.files_from == "-" ? stdin : std::fopen(line.files_from.c_str(), "rb");
    if (!in) {
        print_error(err,
                    "cannot read '" + escape_name(line.files_from) + "': " + std::strerror(errno));
        return false;
    }
    std::string all;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        all.append(buffer, n);
    const bool failed = std::ferror(in) != 0;
    const int cause = errno;
    if (in != stdin) std::fclose(in);
    if (failed) {
        print_error(err,
                    "cannot read '" + escape_name(line.files_from) + "': " + std::strerror(cause));
        return false;
    }
    const char end = line.names_null ? '\0' : '\n';
    for (std::size_t at = 0; at < all.size();) {
        std::size_t stop = all.find(end, at);
        if (stop == std::string::npos) stop = all.size();
        if (stop > at) names.push_back(all.substr(at, stop - at));
        at = stop + 1;
    }
    return true;
}

// --note --files-from=FILE [TEXT]: each file in turn as --note FILE [TEXT]; 1 when any failed.
int notes_of_files(const CommandLine &line, std::FILE *out, std::FILE *err) {
    std::vector<std::string> names;
    if (!read_names(line, names, err)) return 1;
    std::string start;
    if (dos_get_current_directory(start) != 0) return 1;
    int status = 0;
    for (const std::string &name : names) {
        dos_set_current_directory(start);
        CommandLine one = line;
        one.file = name;
        std::vector<std::string> held;
        int result = note_of_file(one, out, err, held, true);
        close_directory_files();
        release_file_table();
        if (report_pending_messages(err, held) || result != 0) status = 1;
    }
    dos_set_current_directory(start);
    return status;
}

} // namespace

int enter_directory(const std::string &directory, std::FILE *err) {
    if (directory.empty() || dos_set_current_directory(directory) == 0) return 0;
    int e = errno;
    print_error(err, "cannot enter '" + escape_name(directory) + "': " + std::strerror(e));
    return 1;
}

bool report_pending_messages(std::FILE *err, const std::vector<std::string> &held) {
    bool any = !held.empty();
    for (const std::string &text : held)
        print_error(err, text);
    for (const char *text : {pending_startup_messages(), critical_pending_report()}) {
        for (const char *p = text; p && *p;) {
            const char *end = std::strchr(p, '\n');
            std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
            print_error(err, std::string(p, n));
            p += n + (end ? 1 : 0);
            any = true;
        }
    }
    return any;
}

int run_script_mode(const CommandLine &line, std::FILE *out, std::FILE *err) {
    int status = 0;
    if (line.mode == RunMode::Help) {
        print_help(out);
    } else if (line.mode == RunMode::Version) {
        print_version(out, line);
    } else if (line.mode == RunMode::Lost) {
        status = lost_notes(line, out, err);
    } else if (line.mode == RunMode::Find) {
        std::vector<std::string> roots = line.directories;
        status = line.files_from.empty() || read_names(line, roots, err)
                     ? find_notes(line, roots, out, err)
                     : 2;
    } else if (line.mode == RunMode::Note && !line.files_from.empty()) {
        status = notes_of_files(line, out, err);
        if (const char *kept = unsaved_notes_report(); *kept) {
            print_errors(err, kept);
            status = 1;
        }
    } else {
        std::vector<std::string> held;
        status = run_on_directory(line, out, err, held);
        // A state that could not take what a save dropped (kept in the database instead).
        if (std::string problem = follow_state_problem(); !problem.empty()) held.push_back(problem);
        close_directory_files();
        release_file_table();
        if (report_pending_messages(err, held) && status == 0) status = 1;
        // Notes kept apart from a database another program changed meanwhile.
        if (const char *kept = unsaved_notes_report(); *kept) {
            print_errors(err, kept);
            if (status == 0) status = 1;
        }
    }
    errno = 0;
    if (std::fflush(out) != 0 && WriteErrno == 0) WriteErrno = errno ? errno : EIO;
    if (std::ferror(out) && WriteErrno == 0) WriteErrno = EIO;
    if (WriteErrno != 0) {
        print_error(err, std::string("write error: ") + std::strerror(WriteErrno));
        status = line.mode == RunMode::Find ? 2 : std::max(status, 1);
    }
    WriteErrno = 0;
    return status;
}

} // namespace tvx
