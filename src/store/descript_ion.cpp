#include "store/descript_ion.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/ascii.h"
#include "platform/base/cp437.h"
#include "platform/base/utf8.h"
#include "platform/fs/dos_file_info.h"
#include "platform/fs/dos_handles.h"
#include "platform/state/recovery.h"
#include "platform/state/state_db.h"
#include "store/directory_state.h"
#include "store/file_table.h"
#include "store/note_text.h"
#include "store/notes_db.h"

namespace tvx {

const char DescriptFileName[] = "descript.ion";

namespace {

constexpr char CtrlD = '\x04';
constexpr char EndOfFile = '\x1A';
constexpr char Bom[] = "\xEF\xBB\xBF";
constexpr char MemoryKind[] = "ion";
constexpr char MemoryHeader[] = "tamrovex descript.ion 1\n";

enum class Encoding { Utf8, Cp437, Utf16Le, Utf16Be };

struct Line {
    std::string text;   // without its line end; UTF-8 when the file is UTF-16
    std::string ending; // "\r\n", "\n", "\r", or "" for a last line without one
};

struct Descript {
    Encoding encoding = Encoding::Utf8;
    std::string start; // a byte order mark
    std::vector<Line> lines;
    std::size_t end_mark = 0;    // the line that starts with the first ^Z (lines.size(): none)
    std::string line_end = "\n"; // for the lines added: the file's own
    bool cp437() const { return encoding == Encoding::Cp437; }
    bool utf16() const { return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be; }
};

// A line's name (as written, without its quotes), where the name ends, where its description
// starts and where its Ctrl-D tail starts (the size when it has none); spaced when a space (or
// nothing) follows the name, as file managers that read only that form want.
struct Entry {
    bool valid = false, spaced = false;
    std::string name;
    std::size_t name_end = 0, text_start = 0, tail = 0;
};

bool valid_utf8(const std::string &s) {
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    char32_t cp;
    for (std::size_t i = 0; i < s.size();) {
        int len = utf8_decode(p + i, s.size() - i, cp);
        if (len <= 0) return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

// UTF-16 from byte from on as UTF-8; false for an odd length or a lone surrogate.
bool utf16_to_utf8(const std::string &bytes, std::size_t from, bool big, std::string &out) {
    if ((bytes.size() - from) % 2 != 0) return false;
    auto unit = [&](std::size_t k) {
        auto a = static_cast<unsigned char>(bytes[k]), b = static_cast<unsigned char>(bytes[k + 1]);
        return static_cast<char32_t>(big ? a << 8 | b : b << 8 | a);
    };
    for (std::size_t k = from; k < bytes.size(); k += 2) {
        char32_t u = unit(k);
        if (u >= 0xDC00 && u < 0xE000) return false;
        if (u >= 0xD800 && u < 0xDC00) {
            if (k + 2 >= bytes.size()) return false;
            char32_t low = unit(k + 2);
            if (low < 0xDC00 || low >= 0xE000) return false;
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            k += 2;
        }
        utf8_encode(u, out);
    }
    return true;
}

void append_utf16(const std::string &text, bool big, std::string &out) {
    auto put = [&](char32_t u) {
        char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += big ? high : low;
        out += big ? low : high;
    };
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0xFFFD;
        int len = utf8_decode(p + i, text.size() - i, cp);
        i += len > 0 ? static_cast<std::size_t>(len) : 1;
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
}

void split_lines(const std::string &text, std::vector<Line> &lines) {
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find_first_of("\r\n", pos);
        Line line;
        if (end == std::string::npos) {
            line.text = text.substr(pos);
            pos = text.size();
        } else {
            std::size_t n = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
            line.text = text.substr(pos, end - pos);
            line.ending = text.substr(end, n);
            pos = end + n;
        }
        lines.push_back(std::move(line));
    }
}

// 0, or 1 when the file's mark says UTF-16 and its bytes are not.
int parse(const std::string &bytes, Descript &d) {
    d = Descript{};
    std::string text;
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        d.encoding = bytes[0] == '\xFF' ? Encoding::Utf16Le : Encoding::Utf16Be;
        d.start = bytes.substr(0, 2);
        if (!utf16_to_utf8(bytes, 2, d.encoding == Encoding::Utf16Be, text)) return 1;
    } else {
        if (bytes.compare(0, 3, Bom) == 0) d.start = Bom;
        text = bytes.substr(d.start.size());
        d.encoding = d.start.empty() && !valid_utf8(text) ? Encoding::Cp437 : Encoding::Utf8;
    }
    // A ^Z starts a line of its own here, whatever came before it on its line.
    std::size_t mark = std::min(text.find(EndOfFile), text.size());
    split_lines(text.substr(0, mark), d.lines);
    d.end_mark = d.lines.size();
    split_lines(text.substr(mark), d.lines);
    for (const Line &line : d.lines)
        if (!line.ending.empty()) {
            d.line_end = line.ending;
            break;
        }
    return 0;
}

std::string bytes_of(const Descript &d) {
    std::string out = d.start;
    for (const Line &line : d.lines) {
        if (d.utf16())
            append_utf16(line.text + line.ending, d.encoding == Encoding::Utf16Be, out);
        else
            out += line.text + line.ending;
    }
    return out;
}

Entry parse_line(const std::string &t) {
    Entry e;
    if (t.empty() || t[0] == EndOfFile) return e;
    if (t[0] == '"') {
        std::size_t close = t.find('"', 1);
        if (close == std::string::npos) return e;
        e.name = t.substr(1, close - 1);
        e.name_end = close + 1;
    } else {
        e.name_end = std::min(t.find_first_of(" \t"), t.size());
        e.name = t.substr(0, e.name_end);
    }
    if (e.name.empty()) return e;
    e.spaced = e.name_end == t.size() || t[e.name_end] == ' ';
    e.tail = std::min(t.find(CtrlD, e.name_end), t.size());
    e.text_start = std::min(t.find_first_not_of(" \t", e.name_end), e.tail);
    e.valid = true;
    return e;
}

// Text of the file as host text (UTF-8), for names and for what is remembered.
std::string to_host(const std::string &text, const Descript &d) {
    if (!d.cp437()) return text;
    std::string out;
    for (unsigned char c : text)
        out += c < 0x80 ? std::string(1, static_cast<char>(c)) : cp437_utf8(c);
    return out;
}

// The note bytes a description gives; 1 with lacking set when it holds a character the code
// page lacks.
int description_note(const std::string &text, bool cp437, std::string &note, char32_t &lacking) {
    if (!cp437) return utf8_to_note(text, note, lacking, true) != 0 ? 1 : 0;
    note = text;
    for (char &c : note)
        if (c == '\t' || c == '\r') c = ' ';
    return 0;
}

// True when a description gives the note (note_bytes: without trailing blanks): cut to the
// note size, it reads the same, trailing blanks of both aside, so a description cut in a blank
// at import still gives its note.
void fit_trimmed(std::string &note) {
    fit_note(note, Files.NoteSize);
    while (!note.empty() && (note.back() == ' ' || note.back() == '\0'))
        note.pop_back();
}

bool gives(const std::string &text, bool cp437, const std::string &note) {
    std::string given;
    char32_t lacking;
    if (description_note(text, cp437, given, lacking) != 0) return false;
    fit_trimmed(given);
    return given == note;
}

// A note as description text in the file's encoding. In code page 437 the control codes cannot
// be text (and ^D, tab, CR, LF, ^Z would break the line): they become '?', each said in changed.
std::string note_text(const std::uint8_t *note, const Descript &d, std::string &changed) {
    if (!d.cp437()) return note_to_utf8(note, Files.NoteSize);
    std::string text = note_bytes(note, Files.NoteSize);
    for (char &c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u == 0) {
            c = ' ';
        } else if (u < 0x20 || u == 0x7F) {
            if (changed.find(cp437_utf8(u)) == std::string::npos)
                changed += (changed.empty() ? "" : " ") + std::string(cp437_utf8(u));
            c = '?';
        }
    }
    return text;
}

// A host name as the first field of a new line; "" with why set when it cannot be one.
std::string name_field(const std::string &host, const Descript &d, std::string &why) {
    std::string name = host;
    char32_t lacking;
    bool written = d.cp437() ? utf8_to_note(host, name, lacking, false) == 0 : is_plain_text(host);
    if (!written) {
        why = d.cp437() ? "the name has no spelling in code page 437"
                        : "the name holds control characters or is not UTF-8";
        return "";
    }
    bool space = name.find(' ') != std::string::npos;
    if (name[0] == '"' || (space && name.find('"') != std::string::npos)) {
        why = "a name with a double quote cannot be written in descript.ion";
        return "";
    }
    return space ? '"' + name + '"' : name;
}

// The FileRecords by host name, by DOS name and by host name in any ASCII letter case.
struct Index {
    std::vector<std::string> host;
    std::unordered_map<std::string, std::size_t> by_host, by_dos, by_case;

    Index() {
        host.reserve(Files.EntryCount);
        for (std::size_t i = 0; i < Files.EntryCount; ++i) {
            host.push_back(record_host_name(i));
            by_host.emplace(host[i], i);
            by_dos.emplace(name_field_to_dos(Files.record(i)), i);
            by_case.emplace(ascii_upper(host[i]), i);
        }
    }
    // The record a line's name stands for: its host name, else its DOS name, else its host name
    // in another case; -1 for none. exact: by its host name.
    long find(const std::string &name, bool &exact) const {
        exact = false;
        if (auto it = by_host.find(name); it != by_host.end()) {
            exact = true;
            return static_cast<long>(it->second);
        }
        std::string upper = ascii_upper(name);
        if (auto it = by_dos.find(upper); it != by_dos.end()) return static_cast<long>(it->second);
        if (auto it = by_case.find(upper); it != by_case.end())
            return static_cast<long>(it->second);
        return -1;
    }
    // The DOS name that reaches the directory's descript.ion: the lower-case one (the only one
    // some file managers read), else one in another case, else the name for a new one.
    std::string descript_name() const {
        auto it = by_host.find(DescriptFileName);
        if (it != by_host.end()) return name_field_to_dos(Files.record(it->second));
        it = by_case.find(ascii_upper(DescriptFileName));
        if (it != by_case.end()) return name_field_to_dos(Files.record(it->second));
        return DescriptFileName;
    }
};

// Reads the file: 0, or 1 when there is none; 2 when it cannot be read (errno set).
int read_descript(const std::string &name, std::string &bytes) {
    bytes.clear();
    if (!dos_file_exists(name)) return 1;
    int h = dos_open(name, DosReadOnlyMode);
    if (h < 0) return 2;
    int r = dos_read_all(h, bytes);
    int e = errno;
    dos_close(h);
    errno = e;
    return r == 0 ? 0 : 2;
}

std::string because(const char *what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// What the last export or import left agreed: by host name, the description its line held.
using Memory = std::unordered_map<std::string, std::string>;

Memory read_memory() {
    Memory m;
    std::string bytes;
    if (state_db_memory_read(Directory.CurrentPath, MemoryKind, bytes) != 0 ||
        bytes.compare(0, sizeof MemoryHeader - 1, MemoryHeader) != 0)
        return m;
    for (std::size_t pos = sizeof MemoryHeader - 1; pos < bytes.size();) {
        std::size_t a = bytes.find('\0', pos),
                    b = a == std::string::npos ? a : bytes.find('\0', a + 1);
        if (b == std::string::npos) break;
        m[bytes.substr(pos, a - pos)] = bytes.substr(a + 1, b - a - 1);
        pos = b + 1;
    }
    return m;
}

// The agreement remembered for a file, carried over to the memory written next.
void keep_agreed(const Memory &memory, const std::string &host, Memory &remembered) {
    if (auto it = memory.find(host); it != memory.end()) remembered.insert(*it);
}

int write_memory(const Memory &m) {
    std::string bytes = MemoryHeader;
    for (const auto &[name, text] : m) {
        bytes += name;
        bytes += '\0';
        bytes += text;
        bytes += '\0';
    }
    return state_db_memory_write(Directory.CurrentPath, MemoryKind, bytes);
}

// The side that wins for one file.
enum class Side { Agree, Notes, Descript, Neither };

// One file's note against its lines.
struct Verdict {
    Side side = Side::Agree;
    bool contested = false;  // both sides say something, and not what was agreed
    bool by_time = false;    // both changed (or nothing was agreed): the later side won
    const char *why = "";    // for a contested verdict not forced
    long line = -1;          // the line read (-1: none)
    std::string description; // its description, as the file holds it
};

// The lines of each listed file that readers take: the first that names it (DOS readers, and
// this program when it has no other), the last that names it exactly with a space (file
// managers that read only that).
struct ReaderLines {
    std::vector<long> first, exact;

    ReaderLines(const Descript &d, const Index &index)
        : first(Files.EntryCount, -1), exact(Files.EntryCount, -1) {
        for (std::size_t k = 0; k < d.lines.size(); ++k) {
            Entry e = parse_line(d.lines[k].text);
            bool is_exact;
            long i = e.valid ? index.find(to_host(e.name, d), is_exact) : -1;
            if (i < 0) continue;
            auto r = static_cast<std::size_t>(i);
            if (first[r] < 0) first[r] = static_cast<long>(k);
            if (is_exact && e.spaced) exact[r] = static_cast<long>(k);
        }
    }
    // The one or two lines of file i, first first.
    std::vector<long> of(std::size_t i) const {
        std::vector<long> v;
        if (first[i] >= 0) v.push_back(first[i]);
        if (exact[i] >= 0 && exact[i] != first[i]) v.push_back(exact[i]);
        return v;
    }
};

std::string description_in(const std::string &line) {
    Entry e = parse_line(line);
    return line.substr(e.text_start, e.tail - e.text_start);
}

std::string description_of(const Descript &d, long k) {
    return description_in(d.lines[static_cast<std::size_t>(k)].text);
}

struct Judge {
    const Descript &d;
    const Memory &memory;
    DescriptPrefer prefer;
    long long descript_time = 0, notes_time = 0;

    Verdict judge(const std::string &host, const std::string &note,
                  const std::vector<long> &lines) const {
        Verdict v;
        auto it = memory.find(host);
        const std::string *agreed = it == memory.end() ? nullptr : &it->second;
        // The line read: the first that changed since the agreement (without one: that does not
        // give the note), else the first.
        auto changed = [&](long k) {
            std::string text = description_of(d, k);
            return agreed ? to_host(text, d) != *agreed : !gives(text, d.cp437(), note);
        };
        for (long k : lines)
            if (v.line < 0 && changed(k)) v.line = k;
        if (v.line < 0 && !lines.empty()) v.line = lines[0];
        if (v.line >= 0) v.description = description_of(d, v.line);
        if (gives(v.description, d.cp437(), note)) return v;
        bool blank = v.description.find_first_not_of(" \t") == std::string::npos;
        if (!agreed && note.empty()) {
            v.side = Side::Descript; // a file without a note: nothing here to lose
            return v;
        }
        if (!agreed && blank) {
            v.side = Side::Notes; // nothing there to lose
            return v;
        }
        v.contested = true;
        if (prefer != DescriptPrefer::Later) {
            v.side = prefer == DescriptPrefer::Notes ? Side::Notes : Side::Descript;
            return v;
        }
        if (agreed && to_host(v.description, d) == *agreed) {
            v.side = Side::Notes;
            v.why = "the note changed since the last export or import";
            return v;
        }
        if (agreed && gives(*agreed, false, note)) {
            v.side = Side::Descript;
            v.why = v.line < 0 ? "its line left descript.ion since the last export or import"
                               : "descript.ion changed since the last export or import";
            return v;
        }
        v.by_time = true;
        v.side = descript_time > notes_time   ? Side::Descript
                 : notes_time > descript_time ? Side::Notes
                                              : Side::Neither;
        v.why = v.side == Side::Descript ? "descript.ion was written after the notes"
                : v.side == Side::Notes  ? "the notes were saved after descript.ion"
                                         : "descript.ion and the notes were written at once";
        return v;
    }
};

long long modified_time(const std::string &name) {
    long long t = 0;
    return dos_modified_time(name, t) == 0 ? t : 0;
}

void say(DescriptReport &report, const std::string &host, const std::string &what,
         bool problem = false) {
    report.said.push_back(escape_name(host) + ": " + what);
    if (problem) ++report.problems;
}

} // namespace

int export_descript(DescriptReport &report, DescriptPrefer prefer) {
    report = DescriptReport{};
    Index index;
    std::string file = index.descript_name(), old;
    int found = read_descript(file, old);
    if (found == 2) {
        report.error = because("descript.ion cannot be read");
        return 1;
    }
    Descript d;
    if (parse(old, d) != 0) {
        report.error =
            "descript.ion is not UTF-16 as its byte order mark says: nothing was written";
        return 1;
    }
    Memory memory = found == 0 ? read_memory() : Memory{}, remembered;
    Judge judge{d, memory, prefer, modified_time(file), modified_time(NotesFileName)};
    ReaderLines readers(d, index);
    std::vector<bool> keep(d.lines.size(), true);
    std::vector<Line> added;
    for (std::size_t i = 0; i < Files.EntryCount; ++i) {
        const std::string &host = index.host[i];
        const std::uint8_t *record_note = Files.note(i);
        std::string note = note_bytes(record_note, Files.NoteSize);
        std::vector<long> lines = readers.of(i);
        Verdict v = judge.judge(host, note, lines);
        auto remember_line = [&](long k) { remembered[host] = to_host(description_of(d, k), d); };
        if (v.side == Side::Descript || v.side == Side::Neither) {
            if (v.contested) {
                ++report.kept;
                if (prefer == DescriptPrefer::Later)
                    say(report, host,
                        std::string("the description is kept: ") + v.why +
                            " (--prefer-notes writes the note)");
            }
            keep_agreed(memory, host, remembered);
            continue;
        }
        if (v.by_time && v.line >= 0)
            say(report, host,
                std::string(note.empty() ? "the line of the cleared note is removed: "
                                         : "the description is replaced by the note: ") +
                    v.why + " (--prefer-descript keeps it)");
        if (note.empty()) {
            // Cleared here: the lines that still give the old note go, as other programs
            // remove a line whose description they clear.
            for (long k : lines)
                if (!gives(description_of(d, k), d.cp437(), note)) {
                    keep[static_cast<std::size_t>(k)] = false;
                    ++report.removed;
                }
            continue;
        }
        std::string changed, text = note_text(record_note, d, changed);
        if (!changed.empty())
            say(report, host,
                "code page 437 text cannot hold " + changed + " of the note: written as ?", true);
        if (!lines.empty()) {
            std::size_t rewritten = 0;
            for (long k : lines) {
                Line &line = d.lines[static_cast<std::size_t>(k)];
                Entry e = parse_line(line.text);
                if (gives(line.text.substr(e.text_start, e.tail - e.text_start), d.cp437(), note))
                    continue;
                line.text = line.text.substr(0, e.name_end) + " " + text + line.text.substr(e.tail);
                ++rewritten;
            }
            if (rewritten == 2)
                say(report, host,
                    "two lines name this file: the note is written to the first and to the last "
                    "that names it exactly");
            ++(rewritten > 0 ? report.written : report.same);
            remember_line(v.line);
            continue;
        }
        std::string why, name = name_field(host, d, why);
        if (name.empty()) {
            say(report, host, why, true);
            continue;
        }
        added.push_back({name + " " + text, d.line_end});
        remembered[host] = to_host(description_in(added.back().text), d);
        ++report.written;
    }
    // The lines kept, the new ones before the first end-of-file mark.
    std::vector<Line> lines;
    lines.reserve(d.lines.size() + added.size());
    for (std::size_t k = 0; k <= d.lines.size(); ++k) {
        if (k == d.end_mark && !added.empty()) {
            if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = d.line_end;
            for (Line &line : added)
                lines.push_back(std::move(line));
        }
        if (k < d.lines.size() && keep[k]) lines.push_back(std::move(d.lines[k]));
    }
    d.lines = std::move(lines);
    std::string bytes = bytes_of(d);
    bool unchanged = found == 0 ? bytes == old : d.lines.empty();
    if (!unchanged && dos_replace_file(file, bytes.data(), bytes.size(), nullptr)) {
        report.error = because("descript.ion cannot be written");
        report.said.clear(); // nothing of it happened
        return 1;
    }
    report.done = true;
    if (write_memory(remembered) != 0)
        report.said.push_back(because("what descript.ion now holds cannot be remembered"));
    return report.problems == 0 ? 0 : 1;
}

int import_descript(DescriptReport &report, DescriptPrefer prefer) {
    report = DescriptReport{};
    Index index;
    std::string file = index.descript_name(), bytes;
    int found = read_descript(file, bytes);
    if (found != 0) {
        report.error =
            found == 1 ? "there is no descript.ion" : because("descript.ion cannot be read");
        return 1;
    }
    Descript d;
    if (parse(bytes, d) != 0) {
        report.error = "descript.ion is not UTF-16 as its byte order mark says: nothing was taken";
        return 1;
    }
    Memory memory = read_memory(), remembered;
    Judge judge{d, memory, prefer, modified_time(file), modified_time(NotesFileName)};
    ReaderLines readers(d, index);
    bool changed_notes = false;
    for (std::size_t i = 0; i < Files.EntryCount; ++i) {
        const std::string &host = index.host[i];
        std::string note = note_bytes(Files.note(i), Files.NoteSize);
        Verdict v = judge.judge(host, note, readers.of(i));
        if (v.side == Side::Agree) {
            if (v.line >= 0 && !note.empty()) remembered[host] = to_host(v.description, d);
            continue;
        }
        if (v.side != Side::Descript) {
            if (v.contested) {
                ++report.kept;
                if (prefer == DescriptPrefer::Later)
                    say(report, host,
                        std::string("the note is kept: ") + v.why +
                            " (--prefer-descript takes the description)");
            }
            keep_agreed(memory, host, remembered);
            continue;
        }
        std::string taken;
        char32_t lacking;
        if (description_note(v.description, d.cp437(), taken, lacking) != 0) {
            say(report, host,
                "the description holds " + unicode_name(lacking) + ", which code page 437 lacks",
                true);
            keep_agreed(memory, host, remembered);
            continue;
        }
        bool cut = fit_note(taken, Files.NoteSize);
        if (v.by_time)
            say(report, host,
                std::string("the note is replaced by the description: ") + v.why +
                    " (--prefer-notes keeps it)");
        set_record_note(i, taken);
        changed_notes = true;
        if (taken.empty()) {
            ++report.cleared;
            continue;
        }
        remembered[host] = to_host(v.description, d);
        ++report.taken;
        if (cut) ++report.cut;
    }
    if (changed_notes && !(report.save = save_notes(1)).saved()) {
        report.said.clear(); // nothing of it happened; the save's outcome says why
        return 1;
    }
    report.done = true;
    if (write_memory(remembered) != 0)
        report.said.push_back(because("what descript.ion now holds cannot be remembered"));
    return report.problems == 0 ? 0 : 1;
}

} // namespace tvx
