#include "store/descript_ion.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/dos_handles.h"
#include "platform/utf8.h"
#include "store/file_table.h"
#include "store/note_text.h"
#include "store/notes_db.h"

namespace tvx {

const char DescriptFileName[] = "descript.ion";

namespace {

constexpr char CtrlD = '\x04';
constexpr char EndOfFile = '\x1A';
constexpr char Bom[] = "\xEF\xBB\xBF";

enum class Encoding { Utf8, Cp437 };

struct Line {
    std::string text;   // without its line end
    std::string ending; // "\r\n", "\n", or "" for a last line without one
};

struct Descript {
    Encoding encoding = Encoding::Utf8;
    std::string start; // a byte order mark
    std::vector<Line> lines;
    std::string end;             // a DOS end-of-file mark after the last line
    std::string line_end = "\n"; // for the lines added: the file's own
};

// A line's name (as written, without its quotes), where the name ends, where its description
// starts and where its Ctrl-D tail starts (the size when it has none).
struct Entry {
    bool valid = false;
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

Descript parse(std::string bytes) {
    Descript d;
    if (bytes.compare(0, 3, Bom) == 0) {
        d.start = Bom;
        bytes.erase(0, 3);
    }
    if (!bytes.empty() && bytes.back() == EndOfFile) {
        d.end = EndOfFile;
        bytes.pop_back();
    }
    d.encoding = d.start.empty() && !valid_utf8(bytes) ? Encoding::Cp437 : Encoding::Utf8;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t lf = bytes.find('\n', pos);
        Line line;
        if (lf == std::string::npos) {
            line.text = bytes.substr(pos);
            pos = bytes.size();
        } else {
            bool crlf = lf > pos && bytes[lf - 1] == '\r';
            line.text = bytes.substr(pos, lf - pos - (crlf ? 1 : 0));
            line.ending = crlf ? "\r\n" : "\n";
            pos = lf + 1;
        }
        d.lines.push_back(std::move(line));
    }
    for (const Line &line : d.lines)
        if (!line.ending.empty()) {
            d.line_end = line.ending;
            break;
        }
    return d;
}

std::string bytes_of(const Descript &d) {
    std::string out = d.start;
    for (const Line &line : d.lines)
        out += line.text + line.ending;
    return out + d.end;
}

Entry parse_line(const std::string &t) {
    Entry e;
    if (t.empty()) return e;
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
    e.tail = std::min(t.find(CtrlD, e.name_end), t.size());
    e.text_start = std::min(t.find_first_not_of(" \t", e.name_end), e.tail);
    e.valid = true;
    return e;
}

// Text of the file as host text (UTF-8), for names.
std::string to_host(const std::string &text, Encoding encoding) {
    if (encoding == Encoding::Utf8) return text;
    std::string out;
    for (unsigned char c : text)
        out += c < 0x80 ? std::string(1, static_cast<char>(c)) : cp437_utf8(c);
    return out;
}

// The note bytes a description gives; 1 with lacking set when it holds a character the code
// page lacks.
int description_note(const std::string &text, Encoding encoding, std::string &note,
                     char32_t &lacking) {
    if (encoding == Encoding::Utf8) {
        if (utf8_to_note(text, note, lacking, true) != 0) return 1;
    } else {
        note = text;
        for (char &c : note)
            if (c == '\t' || c == '\r') c = ' ';
    }
    return 0;
}

// A note as description text in the file's encoding.
std::string note_text(const std::uint8_t *note, Encoding encoding) {
    if (encoding == Encoding::Utf8) return note_to_utf8(note, Files.NoteSize);
    std::string text = note_bytes(note, Files.NoteSize);
    for (char &c : text) {
        if (c == 0) c = ' ';
        if (c == CtrlD || c == '\t' || c == '\n' || c == '\r' || c == EndOfFile) c = '?';
    }
    return text;
}

// A host name as the first field of a new line; "" with why set when it cannot be one.
std::string name_field(const std::string &host, Encoding encoding, std::string &why) {
    std::string name = host;
    char32_t lacking;
    bool written = encoding == Encoding::Cp437 ? utf8_to_note(host, name, lacking, false) == 0
                                               : is_plain_text(host);
    if (!written) {
        why = encoding == Encoding::Cp437 ? "the name has no spelling in code page 437"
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

// The FileRecords by host name and by DOS name.
struct Index {
    std::unordered_map<std::string, std::size_t> by_host, by_dos;

    Index() {
        for (std::size_t i = 0; i < Files.EntryCount; ++i) {
            by_host.emplace(record_host_name(i), i);
            by_dos.emplace(name_field_to_dos(Files.record(i)), i);
        }
    }
    // The record a line's name stands for: its host name, else its DOS name; -1 for none.
    long find(const std::string &name) const {
        if (auto it = by_host.find(name); it != by_host.end()) return static_cast<long>(it->second);
        if (auto it = by_dos.find(ascii_upper(name)); it != by_dos.end())
            return static_cast<long>(it->second);
        return -1;
    }
};

// Reads the file: 0, or 1 when there is none; 2 when it cannot be read.
int read_descript(std::string &bytes) {
    bytes.clear();
    if (!dos_file_exists(DescriptFileName)) return 1;
    int h = dos_open(DescriptFileName, DosReadOnlyMode);
    if (h < 0) return 2;
    int r = dos_read_all(h, bytes);
    dos_close(h);
    return r == 0 ? 0 : 2;
}

std::string lacking_text(char32_t c) {
    return "the description holds " + unicode_name(c) + ", which code page 437 lacks";
}

// True when a line's description already gives the note.
bool gives_note(const std::string &line, const Entry &e, Encoding encoding,
                const std::uint8_t *note) {
    std::string given;
    char32_t lacking;
    if (description_note(line.substr(e.text_start, e.tail - e.text_start), encoding, given,
                         lacking) != 0)
        return false;
    fit_note(given, Files.NoteSize);
    return given == note_bytes(note, Files.NoteSize);
}

} // namespace

int export_descript(DescriptReport &report) {
    report = DescriptReport{};
    std::string old;
    int found = read_descript(old);
    if (found == 2) {
        report.error = "descript.ion cannot be read";
        return 1;
    }
    Descript d = parse(old);
    Index index;
    std::vector<long> line_of(Files.EntryCount, -1);
    std::vector<bool> keep(d.lines.size(), true);
    for (std::size_t k = 0; k < d.lines.size(); ++k) {
        Entry e = parse_line(d.lines[k].text);
        long i = e.valid ? index.find(to_host(e.name, d.encoding)) : -1;
        if (i < 0) continue;
        if (line_of[i] < 0)
            line_of[i] = static_cast<long>(k);
        else if (!note_is_blank(Files.note(i), Files.NoteSize))
            keep[k] = false; // the file's first line gets the note
    }
    for (std::size_t i = 0; i < Files.EntryCount; ++i) {
        const std::uint8_t *note = Files.note(i);
        if (note_is_blank(note, Files.NoteSize)) continue;
        std::string text = note_text(note, d.encoding);
        if (line_of[i] >= 0) {
            Line &line = d.lines[static_cast<std::size_t>(line_of[i])];
            Entry e = parse_line(line.text);
            if (!gives_note(line.text, e, d.encoding, note))
                line.text = line.text.substr(0, e.name_end) + " " + text + line.text.substr(e.tail);
            ++report.written;
            continue;
        }
        std::string why, name = name_field(record_host_name(i), d.encoding, why);
        if (name.empty()) {
            report.problems.push_back(escape_name(record_host_name(i)) + ": " + why);
            continue;
        }
        if (!d.lines.empty() && d.lines.back().ending.empty()) d.lines.back().ending = d.line_end;
        d.lines.push_back({name + " " + text, d.line_end});
        keep.push_back(true);
        ++report.written;
    }
    std::vector<Line> kept;
    for (std::size_t k = 0; k < d.lines.size(); ++k)
        if (keep[k]) kept.push_back(std::move(d.lines[k]));
    d.lines = std::move(kept);
    std::string bytes = bytes_of(d);
    bool unchanged = found == 0 ? bytes == old : report.written == 0;
    if (!unchanged && dos_replace_file(DescriptFileName, bytes.data(), bytes.size(), nullptr)) {
        report.error = "descript.ion cannot be written";
        return 1;
    }
    report.done = true;
    return report.problems.empty() ? 0 : 1;
}

int import_descript(DescriptReport &report) {
    report = DescriptReport{};
    std::string bytes;
    int found = read_descript(bytes);
    if (found != 0) {
        report.error = found == 1 ? "there is no descript.ion" : "descript.ion cannot be read";
        return 1;
    }
    Descript d = parse(bytes);
    Index index;
    for (const Line &line : d.lines) {
        Entry e = parse_line(line.text);
        long i = e.valid ? index.find(to_host(e.name, d.encoding)) : -1;
        if (i < 0 || !note_is_blank(Files.note(i), Files.NoteSize)) continue;
        std::string note;
        char32_t lacking;
        if (description_note(line.text.substr(e.text_start, e.tail - e.text_start), d.encoding,
                             note, lacking) != 0) {
            report.problems.push_back(escape_name(record_host_name(i)) + ": " +
                                      lacking_text(lacking));
            continue;
        }
        bool cut = fit_note(note, Files.NoteSize);
        if (note.empty()) continue;
        set_record_note(static_cast<std::size_t>(i), note);
        ++report.taken;
        if (cut) ++report.cut;
    }
    if (report.taken > 0 && save_notes(1) != 0) return 1; // the save has said why
    report.done = true;
    return report.problems.empty() ? 0 : 1;
}

} // namespace tvx
