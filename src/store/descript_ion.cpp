/*
 * Exchanges notes with descript.ion in both directions and keeps its names in step when a file is
 * renamed. Export and import read the remembered agreements, scan the file into what it says of
 * the listed files, and let a Judge decide for each record which side wins. Export then streams a
 * new file through Rewritten; import sets the record notes and saves them. Line numbers counted by
 * LineReader tie the scan to the rewrite, so both must read with the same encoding and start. The
 * memory is written last, after the file or the notes, so that a failed write leaves the old
 * agreements in place.
 */
#include "store/descript_ion.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/base/ascii.h"
#include "platform/base/code_page.h"
#include "platform/base/utf8.h"
#include "platform/fs/dos_file_info.h"
#include "platform/fs/dos_handles.h"
#include "platform/fs/owners.h"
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
constexpr char MemoryHeaderV1[] = "tamrovex descript.ion 1\n";
constexpr char MemoryHeader[] = "tamrovex descript.ion 2\n";
// The key in ExchangeMemory::descript for agreements read from an older memory, which names no
// spelling. open_descript falls back to it and next_memory drops it.
constexpr char AnySpelling[] = "*";
// Both the size of one read and the size at which Rewritten hands on a piece.
constexpr std::size_t Block = 64 * 1024;
constexpr std::size_t MostName = 255; // bytes of a file's name (NAME_MAX)

using Encoding = DescriptEncoding;

bool wide(Encoding e) {
    return e == Encoding::Utf16Le || e == Encoding::Utf16Be;
}

// ---- Text ----

bool valid_utf8(const char *s, std::size_t n) {
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    char32_t cp;
    for (std::size_t i = 0; i < n;) {
        std::uint64_t eight;
        // The copy into an integer avoids an unaligned read, and the mask finds a byte with its
        // top bit set. Such a group falls through to the steps below, which go on one character at
        // a time until eight plain bytes stand together again.
        if (i + 8 <= n && (std::memcpy(&eight, p + i, 8), (eight & 0x8080808080808080ull) == 0)) {
            i += 8; // plain ASCII, eight at a time: a long line costs little
            continue;
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        int len = utf8_decode(p + i, n - i, cp);
        if (len <= 0) return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

char32_t unit_at(const std::string &bytes, std::size_t k, bool big) {
    // Going through unsigned char keeps bytes from 0x80 up from turning negative before the shift.
    // The caller must make sure that k + 1 is still inside the string.
    auto a = static_cast<unsigned char>(bytes[k]), b = static_cast<unsigned char>(bytes[k + 1]);
    return static_cast<char32_t>(big ? a << 8 | b : b << 8 | a);
}

// UTF-16 bytes (an even count) as UTF-8; false for a lone surrogate.
bool utf16_to_utf8(const std::string &bytes, bool big, std::string &out) {
    out.clear();
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
        char32_t u = unit_at(bytes, k, big);
        // A low surrogate here has no high one before it, since a proper pair is consumed whole
        // below.
        if (u >= 0xDC00 && u < 0xE000) return false;
        if (u >= 0xD800 && u < 0xDC00) {
            if (k + 3 >= bytes.size()) return false;
            char32_t low = unit_at(bytes, k + 2, big);
            if (low < 0xDC00 || low >= 0xE000) return false;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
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
        // A byte that does not decode is stepped over alone, so the loop moves on through
        // malformed text too.
        i += len > 0 ? static_cast<std::size_t>(len) : 1;
        if (cp >= 0x10000) {
            // The reverse of utf16_to_utf8: 0x1F600 less 0x10000 is 0xF600, whose upper ten bits
            // give D83D and whose lower ten give DE00.
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
}

// ---- The file, a line at a time ----

// The lines of a file open as handle, each with its line end (CR LF, LF or CR; in UTF-16, of
// code units), read a block at a time: what is held is one line and a block.
class RawLines {
  public:
    RawLines(int handle, bool wide, bool big, std::size_t skip)
        : handle_(handle), unit_(wide ? 2 : 1), big_(big), skip_(skip) {}
    // The next line with its end; false after the last. failed: a read failed; odd: a UTF-16
    // file ends in half a code unit (it is the last line's).
    bool next(std::string &raw, std::size_t &ending) {
        // Searches what is held for a line end and reads another block when there is none, until
        // the file ends. A line longer than a block simply makes the buffer grow.
        for (;;) {
            std::size_t end = find_end();
            if (end != std::string::npos) {
                bool cr = is(end, '\r');
                // A CR that is the last thing held may be the first half of a CR LF. More is read
                // and the search starts again at that CR; at the end of the file it stands as a
                // line end of its own.
                if (cr && end + unit_ >= buf_.size() && !eof_) {
                    scan_ = end;
                    fill();
                    continue;
                }
                ending =
                    cr && end + unit_ < buf_.size() && is(end + unit_, '\n') ? 2 * unit_ : unit_;
                raw.assign(buf_, pos_, end + ending - pos_);
                pos_ = scan_ = end + ending;
                return true;
            }
            // What was searched without success is not searched again. In UTF-16 an odd last byte
            // is left out until its other half arrives: with 5 bytes held from position 0, the
            // search resumes at 4.
            scan_ = buf_.size() - (buf_.size() - pos_) % unit_;
            if (eof_) break;
            fill();
        }
        // A file that ends in a line end gives no empty line after it; bytes left over are a last
        // line without an end.
        if (pos_ >= buf_.size()) return false;
        raw.assign(buf_, pos_, std::string::npos);
        odd = raw.size() % unit_ != 0;
        ending = 0;
        pos_ = scan_ = buf_.size();
        return true;
    }
    std::uint64_t bytes() const { return read_; }
    bool failed = false, odd = false;

  private:
    // In UTF-16 both bytes of the unit are compared, so a byte 0x0A that is half of another
    // character does not end a line.
    bool is(std::size_t k, char c) const {
        if (unit_ == 1) return buf_[k] == c;
        return big_ ? buf_[k] == 0 && buf_[k + 1] == c : buf_[k] == c && buf_[k + 1] == 0;
    }
    std::size_t find_end() const {
        const char *b = buf_.data();
        std::size_t n = buf_.size();
        if (unit_ == 1) {
            const void *lf = std::memchr(b + scan_, '\n', n - scan_);
            std::size_t stop = lf ? static_cast<std::size_t>(static_cast<const char *>(lf) - b) : n;
            // The CR is looked for only up to the LF found, so the earlier of the two wins and a
            // far CR does not cost a search of the whole buffer for each line.
            const void *cr = std::memchr(b + scan_, '\r', stop - scan_);
            if (cr) return static_cast<std::size_t>(static_cast<const char *>(cr) - b);
            return lf ? stop : std::string::npos;
        }
        for (std::size_t k = scan_; k + 1 < n; k += 2)
            if (is(k, '\n') || is(k, '\r')) return k;
        return std::string::npos;
    }
    void fill() {
        // The lines already handed out are dropped first, and both positions move back with the
        // bytes that remain.
        if (pos_ > 0) {
            buf_.erase(0, pos_);
            scan_ -= pos_;
            pos_ = 0;
        }
        std::size_t had = buf_.size();
        buf_.resize(had + Block);
        long got = dos_read(handle_, buf_.data() + had, Block);
        if (got < 0) failed = true;
        std::size_t n = got > 0 ? static_cast<std::size_t>(got) : 0;
        buf_.resize(had + n);
        // The count takes in the byte order mark, which is cut from the buffer only afterwards.
        // Rewritten compares this total with that of the scan.
        read_ += n;
        // A failed read ends the lines as the end of the file does; failed tells the two apart.
        if (n == 0) eof_ = true;
        // The mark may arrive over several short reads, so what is still to be skipped is carried
        // over to the next one.
        if (skip_ > 0) { // the byte order mark, at the start
            std::size_t d = std::min(skip_, buf_.size());
            buf_.erase(0, d);
            skip_ -= d;
        }
    }

    int handle_;
    std::size_t unit_;
    bool big_;
    std::size_t skip_;
    std::string buf_;
    // pos_ is the start of the line not yet handed out and scan_ the place where the search for
    // its end resumes. scan_ does not fall behind pos_, and fill moves both together.
    std::size_t pos_ = 0, scan_ = 0;
    bool eof_ = false;
    std::uint64_t read_ = 0;
};

// A line as the exchange reads it: its text (up to its first Ctrl-D; UTF-8 in a UTF-16 file),
// the rest of it as the file's own bytes (another program's data after the Ctrl-D), and its line
// end ("\r\n", "\n", "\r", or "" for a last line without one).
struct Line {
    std::string text, tail, ending;
};

// The lines of descript.ion in its encoding. The first end-of-file mark (^Z) in a line's text
// starts a line of its own, whatever came before it on its line.
class LineReader {
  public:
    LineReader(int handle, Encoding encoding, std::size_t start)
        : raw_(handle, wide(encoding), encoding == Encoding::Utf16Be, start), encoding_(encoding) {}
    // Hands on a line in up to two steps: when the first ^Z stands inside its text, the part from
    // the ^Z on waits in pending_ and counts as a line of its own at the next call.
    bool next(Line &line) {
        if (pending_) {
            line = std::move(*pending_);
            pending_.reset();
            ++count_;
            return true;
        }
        std::string &raw = bytes_;
        std::size_t ending = 0;
        if (!raw_.next(raw, ending)) return false;
        if (raw_.odd) bad = true;
        std::size_t body = raw.size() - ending;
        if (!wide(encoding_)) {
            // What follows the Ctrl-D goes to tail untouched, so it may be in another encoding
            // than the text.
            std::size_t end = text_end(std::string_view(raw).substr(0, body));
            line.ending = raw.substr(body);
            line.tail.assign(raw, end, body - end);
            line.text.assign(raw, 0, end);
        } else {
            bool big = encoding_ == Encoding::Utf16Be;
            // In a last line with half a code unit the odd byte is kept out of the text and goes
            // to the tail; bad has been set for it already.
            std::size_t end = body - body % 2;
            for (std::size_t k = 0; k + 1 < body; k += 2)
                if (unit_at(raw, k, big) == static_cast<char32_t>(CtrlD)) {
                    end = k;
                    break;
                }
            line.tail.assign(raw, end, body - end);
            line.ending.clear();
            // The line end is held as plain characters in both widths; append_encoded widens it
            // again.
            for (std::size_t k = body; k + 1 < raw.size(); k += 2)
                line.ending += static_cast<char>(unit_at(raw, k, big));
            raw.resize(end);
            if (!utf16_to_utf8(raw, big, line.text)) bad = true;
        }
        // Only the first ^Z counts, and it is looked for in the text alone: one in the data after
        // a Ctrl-D is no end-of-file mark.
        if (!marked_) {
            std::size_t z = line.text.find(EndOfFile);
            if (z != std::string::npos) {
                marked_ = true;
                // count_ is still the number of lines handed out before this one. With 4 before
                // it, a ^Z at the start of the line gives 4, and one further in gives 5, the
                // number of the part split off.
                mark = count_ + (z > 0 ? 1 : 0);
                if (z > 0) {
                    // Tail and line end go with the second part, and the first keeps neither, so
                    // that writing both parts one after the other gives the bytes of the line
                    // again.
                    pending_ =
                        Line{line.text.substr(z), std::move(line.tail), std::move(line.ending)};
                    line.text.resize(z);
                    line.tail.clear();
                    line.ending.clear();
                }
            }
        }
        ++count_;
        return true;
    }
    bool failed() const { return raw_.failed; }
    std::uint64_t bytes() const { return raw_.bytes(); }
    std::size_t count() const { return count_; }
    bool bad = false;                     // not UTF-16 as its mark says
    std::size_t mark = std::string::npos; // the line that starts with the first ^Z

  private:
    RawLines raw_;
    Encoding encoding_;
    std::string bytes_; // the line as read, its room kept from line to line
    std::optional<Line> pending_;
    bool marked_ = false;
    std::size_t count_ = 0;
};

// The counterpart of LineReader::next. The tail is written as the raw bytes it was read as, even
// in a UTF-16 file, so other programs' data comes through a rewrite unchanged.
void append_encoded(const Line &line, Encoding encoding, std::string &out) {
    if (!wide(encoding)) {
        out += line.text;
        out += line.tail;
        out += line.ending;
        return;
    }
    bool big = encoding == Encoding::Utf16Be;
    append_utf16(line.text, big, out);
    out += line.tail;
    append_utf16(line.ending, big, out);
}

// Text of the file as host text (UTF-8), for names and for what is remembered.
std::string to_host(const std::string &text, Encoding encoding) {
    // UTF-16 text was turned into UTF-8 when it was read, so only text in the code page needs work
    // here.
    if (encoding != Encoding::Cp437) return text;
    std::string out;
    for (unsigned char c : text)
        out += c < 0x80 ? std::string(1, static_cast<char>(c)) : page_utf8(c);
    return out;
}

// ---- Lines and names ----

using Listed = std::function<bool(std::string_view)>;

// A line's name (as written, without its quotes), where the name ends, the blank after it and
// where its description starts; spaced when a space (or nothing) follows the name, as file
// managers that read only that form want.
struct Entry {
    bool valid = false, spaced = false;
    std::string name;
    char separator = ' ';
    std::size_t name_end = 0, text_start = 0;
};

// Splits a line's text into name and description; an entry that is not valid means that the line
// names no file and is left alone. For the line a.txt, two spaces and note, name_end is 5, the
// separator a space and text_start 7.
Entry parse_entry(const std::string &t, const Listed &listed) {
    Entry e;
    if (t.empty() || t[0] == EndOfFile) return e;
    if (t[0] == '"') {
        // The closing quote is sought in at most 258 bytes: the longest name, its two quotes and
        // the byte after them. listed helps to settle which quote closes a name that holds quotes
        // itself. name_end counts both quotes, so the name is two shorter.
        e.name_end = quoted_name_end(std::string_view(t).substr(0, MostName + 3), listed);
        if (e.name_end == 0 || e.name_end - 2 > MostName ||
            (e.name_end < t.size() && t[e.name_end] != ' ' && t[e.name_end] != '\t' &&
             t[e.name_end] != CtrlD))
            return e;
        e.name = t.substr(1, e.name_end - 2);
    } else {
        // No file has a name longer than MostName: the blank is looked for that far only.
        std::size_t n = std::min(t.size(), MostName + 1);
        const void *space = std::memchr(t.data(), ' ', n), *tab = std::memchr(t.data(), '\t', n);
        std::size_t end = n;
        for (const void *found : {space, tab})
            if (found)
                end = std::min(
                    end, static_cast<std::size_t>(static_cast<const char *>(found) - t.data()));
        // Without a blank, end stays at n. A shorter line is then a name without a description; a
        // line with 256 bytes before its first blank cannot be naming a file.
        if (end > MostName) return e;
        e.name_end = end;
        e.name = t.substr(0, e.name_end);
    }
    if (e.name.empty()) return e;
    e.spaced = e.name_end == t.size() || t[e.name_end] == ' ';
    if (e.name_end < t.size()) e.separator = t[e.name_end];
    // When nothing but blanks follows, the search finds nothing and the description starts at the
    // end of the text, which makes it empty.
    e.text_start = std::min(t.find_first_not_of(" \t", e.name_end), t.size());
    e.valid = true;
    return e;
}

// The note bytes a description gives; 1 with lacking set when it holds a character the code
// page lacks.
int description_note(const std::string &text, bool cp437, std::string &note, char32_t &lacking) {
    if (!cp437) return utf8_to_note(text, note, lacking, true) != 0 ? 1 : 0;
    // The file's bytes are note bytes already; only a tab and a CR, which would not show as blanks
    // in a note, are replaced.
    note = text;
    for (char &c : note)
        if (c == '\t' || c == '\r') c = ' ';
    return 0;
}

// Note bytes cut to the note size, without trailing blanks.
void fit_trimmed(std::string &note) {
    fit_note(note, Files.NoteSize);
    // A zero byte at the end counts as a blank, as note_text also writes one as a space.
    while (!note.empty() && (note.back() == ' ' || note.back() == '\0'))
        note.pop_back();
}

// True when a description gives the note (note_bytes: without trailing blanks): cut to the
// note size, it reads the same, trailing blanks of both aside, so a description cut in a blank
// at import still gives its note.
bool gives(const std::string &text, bool cp437, const std::string &note) {
    // With a NoteSize of 4 the description "abc def" is cut to "abc " and trimmed to "abc", so it
    // gives the note "abc". A description that cannot be turned into a note gives none, not even
    // an empty one.
    std::string given;
    char32_t lacking;
    if (description_note(text, cp437, given, lacking) != 0) return false;
    fit_trimmed(given);
    return given == note;
}

bool blank(const std::string &text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

// A note as description text in the file's encoding. In the OEM code page the control codes cannot
// be text (and ^D, tab, CR, LF, ^Z would break the line): they become '?', each said in changed.
std::string note_text(const std::uint8_t *note, bool cp437, std::string &changed) {
    if (!cp437) return note_to_utf8(note, Files.NoteSize);
    std::string text = note_bytes(note, Files.NoteSize);
    for (char &c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u == 0) {
            c = ' ';
        } else if (u < 0x20 || u == 0x7F) {
            // A code that occurs several times is named once, so that the message built from
            // changed stays short.
            if (changed.find(page_utf8(u)) == std::string::npos)
                changed += (changed.empty() ? "" : " ") + std::string(page_utf8(u));
            c = '?';
        }
    }
    return text;
}

// A host name as the first field of a line, in double quotes where it holds a blank or starts
// with one (as file managers write it, quotes inside it as they are); "" with why set when it
// cannot be one, or would not read back as this name.
std::string name_field(const std::string &host, Encoding encoding, const Listed &listed,
                       std::string &why) {
    std::string name = host;
    char32_t lacking;
    bool cp437 = encoding == Encoding::Cp437;
    // The name must be expressible in the file's encoding before it is quoted: in the code page it
    // is converted, otherwise it is taken as it is once it proves plain text.
    bool written = cp437 ? utf8_to_note(host, name, lacking, false) == 0 : is_plain_text(host);
    if (!written) {
        why = cp437 ? "the name has no spelling in code page " + std::to_string(code_page())
                    : "the name holds control characters or is not UTF-8";
        return "";
    }
    std::string field =
        name.find(' ') != std::string::npos || name[0] == '"' ? '"' + name + '"' : name;
    // Reads the field back as the start of a line with a description. Quotes within a name can
    // make the closing quote ambiguous, and a line written so would later be taken for another
    // file.
    Entry back = parse_entry(field + " x", listed);
    if (!back.valid || back.name != name) {
        why = "the name would not read back from descript.ion as this name";
        return "";
    }
    return field;
}

// The FileRecords by host name, by DOS name and by host name in any ASCII letter case.
struct Index {
    // The values in the maps are record numbers, so an Index holds good only while the FileTable
    // keeps its order and its names.
    std::vector<std::string> host;
    std::unordered_map<std::string, std::size_t> by_host, by_dos, by_case;

    Index() {
        host.reserve(Files.EntryCount);
        for (std::size_t i = 0; i < Files.EntryCount; ++i) {
            host.push_back(record_host_name(i));
            by_host.emplace(host[i], i);
            by_dos.emplace(name_field_to_dos(Files.record(i)), i);
            // emplace keeps the first entry of a key: of two files whose names differ in case
            // alone, the one listed first is found under the upper-case name.
            by_case.emplace(ascii_upper(host[i]), i);
        }
    }
    // The record a line's name stands for: its host name, else its DOS name, else its host name
    // in another case; -1 for none. exact: by its host name.
    long find(const std::string &name, bool &exact) const {
        exact = false;
        // The host name goes first because two files may differ in case alone; the looser matches
        // must not take a line from the file it names exactly.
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
    // Whether a name as the file writes it (in the encoding that *encoding is, once known)
    // stands for a listed file.
    Listed listed(const Encoding *encoding) const {
        // The encoding is reached through a pointer because this function is made before scan_file
        // has found it out. The Index and the Scan that holds the encoding must outlive it.
        return [this, encoding](std::string_view name) {
            bool exact;
            return find(to_host(std::string(name), *encoding), exact) >= 0;
        };
    }
    // The spelling of descript.ion in force (spelling_in_force), and whether it is there.
    std::string spelling(const std::string &remembered, bool &present) const {
        SpellingFacts f;
        f.lower_present = by_host.contains(DescriptFileName);
        if (auto it = by_case.find(ascii_upper(DescriptFileName)); it != by_case.end())
            if (host[it->second] != DescriptFileName) f.other_present = host[it->second];
        f.remembered = remembered;
        f.remembered_present = !remembered.empty() && by_host.contains(remembered);
        // The rule itself is in spelling_in_force. The spelling it returns need not be a listed
        // file, so presence is looked up anew for it.
        std::string s = spelling_in_force(f);
        present = by_host.contains(s);
        return s;
    }
    // The DOS name that reaches a spelling.
    std::string dos_of(const std::string &spelling) const {
        auto it = by_host.find(spelling);
        // A spelling that is not listed is returned as it is: the name under which export_in then
        // creates the file.
        return it == by_host.end() ? spelling : name_field_to_dos(Files.record(it->second));
    }
};

// Reads errno, so it must be called before anything else can change it.
std::string because(const char *what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// ---- The memory ----

void put_field(std::string &out, const std::string &s) {
    // The length comes before the bytes, "abc" being written as 3:abc, so a name or a description
    // may hold colons, line ends or zero bytes without escaping.
    out += std::to_string(s.size());
    out += ':';
    out += s;
}

// Reads one field of put_field and moves pos past it, but leaves pos alone on failure. For 3:abc
// at position 0 the colon is at 1, and pos becomes 5.
bool take_field(const std::string &in, std::size_t &pos, std::string &s) {
    std::size_t colon = in.find(':', pos);
    // Twelve digits at most keep the sum below far from overflow in a 64-bit size.
    if (colon == std::string::npos || colon == pos || colon - pos > 12) return false;
    std::size_t n = 0;
    for (std::size_t k = pos; k < colon; ++k) {
        if (in[k] < '0' || in[k] > '9') return false;
        n = n * 10 + static_cast<std::size_t>(in[k] - '0');
    }
    // Compared with the bytes that are left, not added to the position first, so a huge length
    // cannot wrap round and pass.
    if (n > in.size() - colon - 1) return false;
    s.assign(in, colon + 1, n);
    pos = colon + 1 + n;
    return true;
}

char flags_of(const Agreed &a) {
    // One digit from '0' to '7' holds the three flags: first_line with cleared_here is 1 + 4,
    // written as '5'. set_flags takes it apart again.
    return static_cast<char>('0' + (a.first_line ? 1 : 0) + (a.exact_line ? 2 : 0) +
                             (a.cleared_here ? 4 : 0));
}

void set_flags(Agreed &a, const std::string &f) {
    // A field of another length than one gives no flags.
    int bits = f.size() == 1 ? f[0] - '0' : 0;
    a.first_line = bits & 1;
    a.exact_line = bits & 2;
    a.cleared_here = bits & 4;
}

std::string memory_bytes(const ExchangeMemory &m) {
    std::string out = MemoryHeader;
    out += 'F';
    put_field(out, m.in_force);
    for (const auto &[spelling, files] : m.descript)
        for (const auto &[host, a] : files) {
            out += 'D';
            for (const std::string *s : {&spelling, &host})
                put_field(out, *s);
            put_field(out, std::string(1, flags_of(a)));
            for (const std::string *s : {&a.note, &a.first, &a.exact})
                put_field(out, *s);
        }
    for (const auto &[host, a] : m.comments) {
        out += 'C';
        put_field(out, host);
        put_field(out, std::string(1, flags_of(a)));
        for (const std::string *s : {&a.note, &a.first})
            put_field(out, *s);
    }
    return out;
}

// An older memory: by host name, the description agreed on, for whichever spelling.
void memory_from_v1(const std::string &bytes, ExchangeMemory &m) {
    // The entries are pairs of host name and description, each closed by a zero byte; a last pair
    // that is cut short is dropped.
    std::map<std::string, Agreed> &files = m.descript[AnySpelling];
    for (std::size_t pos = sizeof MemoryHeaderV1 - 1; pos < bytes.size();) {
        std::size_t a = bytes.find('\0', pos),
                    b = a == std::string::npos ? a : bytes.find('\0', a + 1);
        if (b == std::string::npos) break;
        Agreed agreed;
        // One description stands for both the first and the exact line, as this form did not tell
        // them apart.
        agreed.first = agreed.exact = bytes.substr(a + 1, b - a - 1);
        agreed.first_line = agreed.exact_line = true;
        char32_t lacking;
        if (description_note(agreed.first, false, agreed.note, lacking) == 0)
            fit_trimmed(agreed.note);
        files[bytes.substr(pos, a - pos)] = agreed;
        pos = b + 1;
    }
}

ExchangeMemory memory_from_bytes(const std::string &bytes) {
    ExchangeMemory m;
    if (bytes.compare(0, sizeof MemoryHeaderV1 - 1, MemoryHeaderV1) == 0) {
        memory_from_v1(bytes, m);
        return m;
    }
    // An unknown header gives an empty memory, and the files are then judged as if nothing had
    // been agreed on.
    if (bytes.compare(0, sizeof MemoryHeader - 1, MemoryHeader) != 0) return m;
    std::string spelling, host, flags;
    for (std::size_t pos = sizeof MemoryHeader - 1; pos < bytes.size();) {
        char tag = bytes[pos++];
        Agreed a;
        bool ok = true;
        if (tag == 'F') {
            ok = take_field(bytes, pos, m.in_force);
        } else if (tag == 'D') {
            ok = take_field(bytes, pos, spelling) && take_field(bytes, pos, host) &&
                 take_field(bytes, pos, flags) && take_field(bytes, pos, a.note) &&
                 take_field(bytes, pos, a.first) && take_field(bytes, pos, a.exact);
            // A record is stored only once its last field has been read, so a record cut short
            // leaves no half-filled agreement.
            if (ok) {
                set_flags(a, flags);
                m.descript[spelling][host] = std::move(a);
            }
        } else if (tag == 'C') {
            ok = take_field(bytes, pos, host) && take_field(bytes, pos, flags) &&
                 take_field(bytes, pos, a.note) && take_field(bytes, pos, a.first);
            if (ok) {
                set_flags(a, flags);
                m.comments[host] = std::move(a);
            }
        } else {
            ok = false;
        }
        if (!ok) break; // a damaged end: what came before it stands
    }
    return m;
}

} // namespace

bool note_changed_since(const Agreed &a, const std::string &note) {
    // An empty note is a change only when remember_notes_cleared has marked it; otherwise it
    // counts as lost, which note_lost_since tells.
    if (note.empty()) return a.cleared_here && !a.note.empty();
    // If "holiday photos" was agreed on and the NoteSize is now 7, the table holds "holiday".
    // Cutting the agreed note in the same way keeps that from looking like an edit.
    std::string agreed = a.note; // as a note size lowered since cuts it
    fit_trimmed(agreed);
    return note != agreed;
}

bool note_lost_since(const Agreed &a, const std::string &note) {
    // The empty case that note_changed_since leaves out: the note is gone, yet nothing recorded
    // that it was cleared here.
    return note.empty() && !a.note.empty() && !a.cleared_here;
}

ExchangeMemory read_memory() {
    std::string bytes;
    // A memory that cannot be read counts as an empty one.
    if (state_db_memory_read(Directory.CurrentPath, MemoryKind, bytes) != 0) return {};
    return memory_from_bytes(bytes);
}

int write_memory(const ExchangeMemory &m) {
    return state_db_memory_write(Directory.CurrentPath, MemoryKind, memory_bytes(m));
}

// Marks the agreements of these files in every spelling and among the comments, so that a later
// export can tell a cleared note from a lost one. Entries without an agreed note have nothing to
// clear, and the memory is written only when a mark was added.
void remember_notes_cleared(const std::vector<std::string> &host_names) {
    if (host_names.empty()) return;
    ExchangeMemory m = read_memory();
    bool changed = false;
    auto mark = [&](std::map<std::string, Agreed> &files) {
        for (const std::string &host : host_names)
            if (auto it = files.find(host);
                it != files.end() && !it->second.note.empty() && !it->second.cleared_here) {
                it->second.cleared_here = true;
                changed = true;
            }
    };
    for (auto &[spelling, files] : m.descript)
        mark(files);
    mark(m.comments);
    if (changed) write_memory(m);
}

namespace {

// ---- Reading the file ----

// One listed file's lines as the scan found them: the first that names it and the last that
// names it exactly with a space, each with its name field and the blank after it, and its
// description as the file holds it.
struct Found {
    // Line numbers as LineReader counts them, from 0; -1 means none. Both are the same number when
    // one line serves as both.
    long first = -1, exact = -1;
    std::string first_head, exact_head, first_text, exact_text;
};

// encoding must be set before lines are parsed, as Index::listed reads it while names are being
// matched. found, lines, end_mark and bytes describe this one reading, and Rewritten relies on
// them when it reads the file again.
struct Scan {
    Encoding encoding = Encoding::Utf8;
    std::string start;                            // a byte order mark
    std::unordered_map<std::size_t, Found> found; // by record
    std::size_t lines = 0, end_mark = 0;          // end_mark: the line of the first ^Z, or lines
    std::string line_end = "\n";                  // for the lines added: the file's own
    std::uint64_t bytes = 0;                      // read, to tell the file is the same later
};

enum class ScanResult { Done, Unreadable, NotUtf16 };

using OnEntry = std::function<void(std::size_t line, const Line &, const Entry &)>;

// Reads the file open as handle, a line at a time: first (without a byte order mark) whether
// its text is UTF-8, then each line, handing on those with a name.
ScanResult scan_file(int handle, const Listed &listed, Scan &s, const OnEntry &on_entry) {
    char head[3];
    long got = dos_read(handle, head, sizeof head);
    if (got < 0) return ScanResult::Unreadable;
    std::string_view start(head, static_cast<std::size_t>(got));
    // Without a mark the whole file is read once just to choose the encoding, stopping at the
    // first line that is not UTF-8. Only text before a Ctrl-D is tested, since the data behind it
    // says nothing about the encoding.
    bool utf8 = true;
    if (!start.starts_with("\xFF\xFE") && !start.starts_with("\xFE\xFF") &&
        !start.starts_with(Bom)) {
        if (dos_seek(handle, 0, SEEK_SET) != 0) return ScanResult::Unreadable;
        RawLines raw(handle, false, false, 0);
        std::string line;
        std::size_t ending;
        while (utf8 && raw.next(line, ending))
            utf8 = valid_utf8(line.data(),
                              text_end(std::string_view(line).substr(0, line.size() - ending)));
        if (raw.failed) return ScanResult::Unreadable;
    }
    s.encoding = descript_encoding(start, utf8);
    s.start = wide(s.encoding)         ? std::string(start.substr(0, 2))
              : start.starts_with(Bom) ? std::string(Bom)
                                       : std::string();
    // The second reading starts from the very beginning; the reader passes over the mark itself,
    // so its byte count covers the entire file.
    if (dos_seek(handle, 0, SEEK_SET) != 0) return ScanResult::Unreadable;
    LineReader reader(handle, s.encoding, s.start.size());
    Line line;
    bool ended = false;
    while (reader.next(line)) {
        // The first line end found serves for the lines added, so a CR LF file gets CR LF; a file
        // without one keeps the LF set by default.
        if (!ended && !line.ending.empty()) {
            s.line_end = line.ending;
            ended = true;
        }
        Entry e = parse_entry(line.text, listed);
        // The count already includes the line just read, so its number is one less.
        if (e.valid) on_entry(reader.count() - 1, line, e);
    }
    if (reader.failed()) return ScanResult::Unreadable;
    if (reader.bad) return ScanResult::NotUtf16;
    s.lines = reader.count();
    // Without a ^Z the mark is set behind the last line, and added lines go to the end of the
    // file.
    s.end_mark = reader.mark == std::string::npos ? s.lines : reader.mark;
    s.bytes = reader.bytes();
    return ScanResult::Done;
}

// The reader lines of each listed file (Found).
ScanResult scan_descript(int handle, const Index &index, Scan &s) {
    return scan_file(handle, index.listed(&s.encoding), s,
                     [&](std::size_t k, const Line &line, const Entry &e) {
                         bool exact;
                         long i = index.find(to_host(e.name, s.encoding), exact);
                         if (i < 0) return;
                         Found &f = s.found[static_cast<std::size_t>(i)];
                         // The name keeps its spelling and its quotes, so a rewritten line differs
                         // in its description alone, apart from a run of blanks before it, which
                         // becomes one.
                         std::string head = line.text.substr(0, e.name_end) + e.separator;
                         auto k_ = static_cast<long>(k);
                         if (f.first < 0) {
                             f.first = k_;
                             f.first_head = head;
                             f.first_text = line.text.substr(e.text_start);
                         }
                         if (exact && e.spaced) {
                             f.exact = k_;
                             f.exact_head = std::move(head);
                             f.exact_text = line.text.substr(e.text_start);
                         }
                     });
}

// The new file, made a piece at a time from the old one read again: lines rewritten or taken
// out, the new ones before the first end-of-file mark; everything else byte for byte. It fails
// when the old file is not the one scanned.
class Rewritten final : public DosContents {
  public:
    // Most of what is passed in is kept by reference and must outlive this object; the handle must
    // stay open while the new file is being made.
    Rewritten(int handle, const Scan &s, const std::unordered_map<long, std::string> &rewrites,
              const std::unordered_set<long> &removed, const std::vector<Line> &added)
        : handle_(handle), s_(s), rewrites_(rewrites), removed_(removed), added_(added) {}
    // Collects steps until about a block is ready; a single step may yield nothing, as for a
    // removed line. An empty piece means the end. The piece points into out_ and holds until the
    // next call.
    std::size_t next(const std::uint8_t *&piece) override {
        out_.clear();
        while (!done_ && out_.size() < Block)
            step();
        piece = reinterpret_cast<const std::uint8_t *>(out_.data());
        return out_.size();
    }
    // Sets up a pass from the start, and builds the reader. Without an old file there is no
    // reader, and step writes just the added lines.
    void restart() override {
        started_ = done_ = added_done_ = open_ = failed_ = false;
        k_ = 0;
        reader_.reset();
        if (handle_ <= 0) return;
        if (dos_seek(handle_, 0, SEEK_SET) != 0)
            failed_ = done_ = true;
        else
            reader_.emplace(handle_, s_.encoding, s_.start.size());
    }
    bool failed() const override { return failed_; }

  private:
    void emit_added() {
        if (added_done_) return;
        // Set at once, since step calls this both at the ^Z and at the end of the file, and the
        // lines must go in a single time.
        added_done_ = true;
        if (added_.empty()) return;
        // When the last line written had no line end, the first new line would run on from it, so
        // an end is put in between. This also covers text before a ^Z on the same line.
        if (open_) append_encoded(Line{"", "", s_.line_end}, s_.encoding, out_);
        for (const Line &line : added_)
            append_encoded(line, s_.encoding, out_);
    }
    void step() {
        if (!started_) {
            out_ += s_.start;
            started_ = true;
        }
        // Comes before the reading of line end_mark, so the new lines stand ahead of the ^Z,
        // behind which readers may stop.
        if (k_ == s_.end_mark) emit_added();
        Line &line = line_;
        if (!reader_ || !reader_->next(line)) {
            emit_added();
            done_ = true;
            // A line count or byte total that differs from the scan shows that the file changed in
            // between, and line numbers taken from the scan could then hit other files' lines.
            if (reader_ && (reader_->failed() || k_ != s_.lines || reader_->bytes() != s_.bytes))
                failed_ = true;
            return;
        }
        // Removed lines are counted too, which keeps the numbers equal to those of the scan.
        auto k = static_cast<long>(k_++);
        if (removed_.contains(k)) return;
        // The text alone is replaced: the data behind a Ctrl-D and the line end stay with the
        // line.
        if (auto it = rewrites_.find(k); it != rewrites_.end()) line.text = it->second;
        open_ = line.ending.empty();
        append_encoded(line, s_.encoding, out_);
    }

    int handle_;
    const Scan &s_;
    const std::unordered_map<long, std::string> &rewrites_;
    const std::unordered_set<long> &removed_;
    const std::vector<Line> &added_;
    std::optional<LineReader> reader_;
    Line line_; // its room kept from line to line
    std::string out_;
    std::size_t k_ = 0;
    bool started_ = false, done_ = false, added_done_ = false, open_ = false, failed_ = false;
};

long long modified_time(const std::string &name) {
    long long t = 0;
    // A time that cannot be had counts as 0, the earliest, so the other side is the later one.
    return dos_modified_time(name, t) == 0 ? t : 0;
}

// 1 when descript.ion was written later, -1 when the notes were, 0 for the same time.
int order(long long other, long long notes) {
    return other > notes ? 1 : other < notes ? -1 : 0;
}

// ---- One file's note against its lines ----

struct Look {
    // The pointers lead into the Scan and the memory, so a Look must not outlive them.
    std::vector<long> lines;                // first first
    std::vector<const std::string *> texts; // their descriptions
    std::string description;                // of the line read, "" without one
    ExchangeVerdict v;
    const Agreed *agreed = nullptr;
};

// Weighs one file's note against its lines without changing either side. later is the result of
// order and is the same for the whole run.
struct Judge {
    const Scan &s;
    const std::map<std::string, Agreed> *agreements;
    DescriptPrefer prefer;
    int later;

    Look look(std::size_t i, const std::string &host, const std::string &note) const {
        Look l;
        auto fit = s.found.find(i);
        const Found *f = fit == s.found.end() ? nullptr : &fit->second;
        if (agreements)
            if (auto it = agreements->find(host); it != agreements->end()) l.agreed = &it->second;
        bool cp437 = s.encoding == Encoding::Cp437;
        if (f && f->first >= 0) {
            l.lines.push_back(f->first);
            l.texts.push_back(&f->first_text);
        }
        // A line that is both the first and the exact one is listed once, so two entries mean two
        // different lines.
        if (f && f->exact >= 0 && f->exact != f->first) {
            l.lines.push_back(f->exact);
            l.texts.push_back(&f->exact_text);
        }
        bool changed[2] = {false, false};
        bool other_changed = false;
        if (const Agreed *a = l.agreed) {
            // A line has moved when it came, went or holds another text than the one remembered.
            // Texts are compared as host text, so a file that was merely converted to another
            // encoding does not look edited.
            bool first_there = f && f->first >= 0, exact_there = f && f->exact >= 0;
            bool first_moved = first_there != a->first_line ||
                               (first_there && to_host(f->first_text, s.encoding) != a->first);
            bool exact_moved = exact_there != a->exact_line ||
                               (exact_there && to_host(f->exact_text, s.encoding) != a->exact);
            other_changed = first_moved || exact_moved;
            // With a single line left, a change in either comparison counts for it, including the
            // loss of the second line; with two, each answers for itself.
            changed[0] = l.lines.size() == 2 ? first_moved : other_changed;
            changed[1] = exact_moved;
        } else {
            // Without an agreement there is no earlier state to compare with, so a line counts as
            // changed when it does not give the note.
            for (std::size_t k = 0; k < l.texts.size(); ++k)
                changed[k] = !gives(*l.texts[k], cp437, note);
        }
        // The span covers just the lines that exist, so changed[1] has no say when there is one
        // line. A negative result leaves the description empty.
        int taken = reader_line_taken(std::span<const bool>(changed, l.lines.size()));
        if (taken >= 0) l.description = *l.texts[static_cast<std::size_t>(taken)];
        ExchangeFacts facts;
        facts.agreed = l.agreed != nullptr;
        // Both facts need an agreement to compare with; without one they stay false and
        // exchange_side decides from the rest.
        facts.note_changed = l.agreed && note_changed_since(*l.agreed, note);
        facts.note_lost = l.agreed && note_lost_since(*l.agreed, note);
        facts.other_changed = other_changed;
        facts.other_gone = l.lines.empty();
        facts.note_blank = note.empty();
        facts.other_blank = blank(l.description);
        facts.gives = gives(l.description, cp437, note);
        facts.prefer = prefer;
        facts.later = later;
        l.v = exchange_side(facts);
        return l;
    }
};

// What the file's lines and note agree on now; rewritten: the text the lines that did not give
// the note now hold (nullptr: none was rewritten).
Agreed agreement(const std::string &note, const Scan &s, std::size_t i,
                 const std::string *rewritten = nullptr) {
    Agreed a;
    a.note = note;
    auto it = s.found.find(i);
    if (it == s.found.end()) return a;
    const Found &f = it->second;
    bool cp437 = s.encoding == Encoding::Cp437;
    auto now = [&](const std::string &text) {
        // A line that gave the note was not rewritten and is remembered with its own, perhaps
        // longer, text; remembering the new text for it would make it look changed next time.
        return to_host(rewritten && !gives(text, cp437, note) ? *rewritten : text, s.encoding);
    };
    a.first_line = f.first >= 0;
    a.exact_line = f.exact >= 0;
    if (a.first_line) a.first = now(f.first_text);
    if (a.exact_line) a.exact = now(f.exact_text);
    return a;
}

const char *why_text(ExchangeWhy why) {
    switch (why) {
    case ExchangeWhy::NoteChanged: return "the note changed since the last export or import";
    case ExchangeWhy::OtherChanged: return "descript.ion changed since the last export or import";
    case ExchangeWhy::OtherGone:
        return "its line left descript.ion since the last export or import";
    case ExchangeWhy::NoteLost: return "the note was not cleared here";
    case ExchangeWhy::OtherLater: return "descript.ion was written after the notes";
    case ExchangeWhy::NotesLater: return "the notes were saved after descript.ion";
    case ExchangeWhy::AtOnce: return "descript.ion and the notes were written at once";
    case ExchangeWhy::None: break;
    }
    return "";
}

void say(DescriptReport &report, const std::string &host, const std::string &what,
         bool problem = false) {
    // The name is escaped because it goes into a message. A problem is also counted, and that
    // makes the whole run return 1 although the other files are handled.
    report.said.push_back(escape_name(host) + ": " + what);
    if (problem) ++report.problems;
}

// The spelling in force, opened when it is there: 0; 1 with report.error set.
struct Opened {
    std::string spelling, dos;
    bool present = false;
    const std::map<std::string, Agreed> *agreements = nullptr;
};

int open_descript(const Index &index, const ExchangeMemory &memory, Opened &o,
                  std::optional<DosHandle> &h, Scan &s, DescriptReport &report,
                  const char *nothing) {
    o.spelling = index.spelling(memory.in_force, o.present);
    o.dos = index.dos_of(o.spelling);
    // Agreements are kept by spelling. Those of an older memory serve only when this spelling has
    // none of its own and the file is there. The pointer leads into memory, which must outlive it.
    if (auto it = memory.descript.find(o.spelling); it != memory.descript.end())
        o.agreements = &it->second;
    else if (auto any = memory.descript.find(AnySpelling);
             o.present && any != memory.descript.end())
        o.agreements = &any->second;
    if (!o.present) return 0;
    DosOwnFile what = DosOwnMissing;
    int handle = dos_open_own(o.dos, DosReadOnlyMode, &what);
    if (handle < 0) {
        // A refusal is given an error code here so that because has a reason to report.
        if (what == DosOwnRefused) errno = EACCES;
        // A file that was listed but has gone by now is treated as absent, not as an error.
        if (what == DosOwnMissing) {
            o.present = false;
            return 0;
        }
        report.error = because("descript.ion cannot be read");
        return 1;
    }
    // The handle is kept by the caller after the scan, as Rewritten reads the old file through it
    // a second time.
    h.emplace(handle);
    switch (scan_descript(handle, index, s)) {
    case ScanResult::Done: return 0;
    case ScanResult::Unreadable: report.error = because("descript.ion cannot be read"); return 1;
    case ScanResult::NotUtf16:
        report.error =
            std::string("descript.ion is not UTF-16 as its byte order mark says: ") + nothing;
        return 1;
    }
    return 1;
}

// Replaces the agreements of the spelling in use and keeps those of other spellings. The entries
// of an older memory go, as they were judged under a real spelling in this run. With neither a
// file nor agreements the spelling's entry is removed.
ExchangeMemory next_memory(const ExchangeMemory &memory, const Opened &o, bool there,
                           std::map<std::string, Agreed> remembered) {
    ExchangeMemory next = memory;
    next.descript.erase(AnySpelling);
    if (there || !remembered.empty())
        next.descript[o.spelling] = std::move(remembered);
    else
        next.descript.erase(o.spelling);
    if (there) next.in_force = o.spelling;
    return next;
}

void keep_agreed(const Look &l, const std::string &host,
                 std::map<std::string, Agreed> &remembered) {
    // The old agreement is carried over unchanged, so the next run sees the same difference again
    // instead of taking it as settled.
    if (l.agreed) remembered[host] = *l.agreed;
}

int export_in(DescriptReport &report, DescriptPrefer prefer) {
    Index index;
    ExchangeMemory memory = read_memory();
    Opened o;
    std::optional<DosHandle> h;
    Scan s;
    if (open_descript(index, memory, o, h, s, report, "nothing was written") != 0) return 1;
    Judge judge{s, o.agreements, prefer,
                order(o.present ? modified_time(o.dos) : 0, modified_time(NotesFileName))};
    const bool cp437 = s.encoding == Encoding::Cp437;
    const Listed listed = index.listed(&s.encoding);
    std::map<std::string, Agreed> remembered;
    std::unordered_map<long, std::string> rewrites;
    std::unordered_set<long> removed;
    std::vector<Line> added;
    // Decides for the whole table first and merely collects rewrites, removals and additions by
    // line number; the file is replaced once, after the loop.
    for (std::size_t i = 0; i < Files.EntryCount; ++i) {
        const std::string &host = index.host[i];
        const std::uint8_t *record_note = Files.note(i);
        std::string note = note_bytes(record_note, Files.NoteSize);
        Look l = judge.look(i, host, note);
        const ExchangeVerdict &v = l.v;
        if (v.side == ExchangeSide::Agree) {
            if (!note.empty() && !l.lines.empty()) ++report.same;
            // Refreshed even when nothing is written, because the lines may have been reworded and
            // still give the note.
            if (l.agreed || !note.empty()) remembered[host] = agreement(note, s, i);
            continue;
        }
        if (v.side == ExchangeSide::Other || v.side == ExchangeSide::Neither) {
            if (v.contested) {
                ++report.kept;
                if (prefer == DescriptPrefer::Later)
                    say(report, host,
                        std::string("the description is kept: ") + why_text(v.why) +
                            " (--prefer-notes writes the note)");
            }
            keep_agreed(l, host, remembered);
            continue;
        }
        if (v.by_time() && !l.lines.empty())
            say(report, host,
                std::string(note.empty() ? "the line of the cleared note is removed: "
                                         : "the description is replaced by the note: ") +
                    why_text(v.why) + " (--prefer-descript keeps it)");
        if (note.empty()) {
            // Cleared here: the lines that still give the old note go, as other programs
            // remove a line whose description they clear.
            for (std::size_t k = 0; k < l.lines.size(); ++k)
                if (!blank(*l.texts[k])) {
                    removed.insert(l.lines[k]);
                    ++report.removed;
                }
            // No agreement is kept for a cleared note, so a line that another program adds later
            // is met as new.
            continue;
        }
        std::string changed, text = note_text(record_note, cp437, changed);
        if (!changed.empty())
            say(report, host,
                "code page " + std::to_string(code_page()) + " text cannot hold " + changed +
                    " of the note: written as ?",
                true);
        if (!l.lines.empty()) {
            const Found &f = s.found.at(i);
            std::size_t rewritten = 0;
            for (std::size_t k = 0; k < l.lines.size(); ++k) {
                // A line that gives the note already may hold more than the note can, such as a
                // longer description cut at import; rewriting it would lose the rest.
                if (gives(*l.texts[k], cp437, note)) continue;
                const std::string &head = l.lines[k] == f.first ? f.first_head : f.exact_head;
                rewrites[l.lines[k]] = head + text;
                ++rewritten;
            }
            if (rewritten == 2)
                say(report, host,
                    "two lines name this file: the note is written to the first and to the last "
                    "that names it exactly");
            ++(rewritten > 0 ? report.written : report.same);
            remembered[host] = agreement(note, s, i, &text);
            continue;
        }
        std::string why, name = name_field(host, s.encoding, listed, why);
        if (name.empty()) {
            say(report, host, why, true);
            continue;
        }
        added.push_back({name + " " + text, "", s.line_end});
        Agreed a;
        a.note = note;
        // The one new line is the first that names the file and also names it exactly, followed by
        // a space, so it fills both places as the next scan will find them.
        a.first = a.exact = to_host(text, s.encoding);
        a.first_line = a.exact_line = true;
        remembered[host] = std::move(a);
        ++report.written;
    }
    // Without a change the file is not replaced, so its time, which decides later contests, stays
    // as it was.
    bool change = !rewrites.empty() || !removed.empty() || !added.empty();
    if (change) {
        // A handle of -1 stands for no old file; the contents are then the added lines.
        Rewritten contents(h ? h->get() : -1, s, rewrites, removed, added);
        if (dos_replace_file(o.dos, contents, nullptr) != 0) {
            report.error = because("descript.ion cannot be written");
            report.said.clear(); // nothing of it happened
            return 1;
        }
    }
    report.done = true;
    // Comes after the replacement, so that nothing is remembered that the file does not hold. If
    // it fails, the export still counts as done and a message says so.
    if (write_memory(next_memory(memory, o, o.present || change, std::move(remembered))) != 0)
        report.said.push_back(because("what descript.ion now holds cannot be remembered"));
    return report.problems == 0 ? 0 : 1;
}

int import_in(DescriptReport &report, DescriptPrefer prefer) {
    Index index;
    ExchangeMemory memory = read_memory();
    Opened o;
    std::optional<DosHandle> h;
    Scan s;
    if (open_descript(index, memory, o, h, s, report, "nothing was taken") != 0) return 1;
    // A file in force that is gone was deleted with its last line: its notes go with them.
    if (!o.present && memory.in_force != o.spelling) {
        report.error = "there is no descript.ion";
        return 1;
    }
    // With the file gone the scan is empty, so each record is judged as having no line.
    Judge judge{s, o.agreements, prefer,
                order(o.present ? modified_time(o.dos) : 0, modified_time(NotesFileName))};
    const bool cp437 = s.encoding == Encoding::Cp437;
    std::map<std::string, Agreed> remembered;
    bool changed_notes = false;
    for (std::size_t i = 0; i < Files.EntryCount; ++i) {
        const std::string &host = index.host[i];
        std::string note = note_bytes(Files.note(i), Files.NoteSize);
        Look l = judge.look(i, host, note);
        const ExchangeVerdict &v = l.v;
        if (v.side == ExchangeSide::Agree) {
            if (l.agreed || (!note.empty() && !l.lines.empty()))
                remembered[host] = agreement(note, s, i);
            continue;
        }
        if (v.side != ExchangeSide::Other) {
            if (v.contested) {
                ++report.kept;
                if (prefer == DescriptPrefer::Later)
                    say(report, host,
                        std::string("the note is kept: ") + why_text(v.why) +
                            " (--prefer-descript takes the description)");
            }
            keep_agreed(l, host, remembered);
            continue;
        }
        std::string taken;
        char32_t lacking;
        // A description with a character the code page lacks is refused whole, and the note stays
        // as it is.
        if (description_note(l.description, cp437, taken, lacking) != 0) {
            say(report, host,
                "the description holds " + unicode_name(lacking) + ", which code page " +
                    std::to_string(code_page()) + " lacks",
                true);
            keep_agreed(l, host, remembered);
            continue;
        }
        bool cut = fit_note(taken, Files.NoteSize);
        if (v.by_time())
            say(report, host,
                std::string("the note is replaced by the description: ") + why_text(v.why) +
                    " (--prefer-notes keeps it)");
        // Changes the table in memory; the notes are saved together after the loop.
        set_record_note(i, taken);
        changed_notes = true;
        // The record is set with the cut text, but the agreement is made from the trimmed one,
        // because notes are compared without trailing blanks.
        fit_trimmed(taken);
        if (taken.empty()) {
            ++report.cleared;
            continue;
        }
        // The lines are remembered as they stand, even when longer than the note, so a cut
        // description does not look changed at the next run.
        remembered[host] = agreement(taken, s, i);
        ++report.taken;
        if (cut) ++report.cut;
    }
    // save_notes runs only when a note was set. On failure the memory is not written, so the old
    // agreements still stand for the next attempt.
    if (changed_notes && !(report.save = save_notes(1)).saved()) {
        report.said.clear(); // nothing of it happened; the save's outcome says why
        return 1;
    }
    report.done = true;
    // Passes true even when the file is gone: it was the spelling in force, and it stays so.
    if (write_memory(next_memory(memory, o, true, std::move(remembered))) != 0)
        report.said.push_back(because("what descript.ion now holds cannot be remembered"));
    return report.problems == 0 ? 0 : 1;
}

} // namespace

int export_descript(DescriptReport &report, DescriptPrefer prefer) {
    report = DescriptReport{};
    try {
        return export_in(report, prefer);
    } catch (const std::bad_alloc &) {
        // Counts and messages gathered before memory ran out are dropped, so the report says just
        // that.
        report = DescriptReport{};
        report.no_memory = true;
        return 1;
    }
}

int import_descript(DescriptReport &report, DescriptPrefer prefer) {
    report = DescriptReport{};
    try {
        return import_in(report, prefer);
    } catch (const std::bad_alloc &) {
        report = DescriptReport{};
        report.no_memory = true;
        return 1;
    }
}

int descript_file_renamed(const std::string &old_host, const std::string &old_dos,
                          const std::string &new_host, const std::string &new_dos) {
    const std::string own = ascii_upper(DescriptFileName);
    // Renaming descript.ion itself is no matter of its lines.
    if (ascii_upper(old_host) == own || ascii_upper(new_host) == own) return 0;
    try {
        ExchangeMemory memory = read_memory();
        // Neither a descript.ion in any spelling nor a memory: nothing to move.
        if (!dos_file_exists(DescriptFileName) && memory.descript.empty() &&
            memory.comments.empty())
            return 0;
        Index index;
        // Moves the agreement to the new name and replaces one that stood there, as that belonged
        // to an earlier file of this name.
        auto follow = [&](std::map<std::string, Agreed> &files) {
            auto node = files.extract(old_host);
            if (!node.empty()) files[new_host] = std::move(node.mapped());
        };
        for (auto &[spelling, files] : memory.descript)
            follow(files);
        follow(memory.comments);
        bool present;
        std::string spelling = index.spelling(memory.in_force, present),
                    dos = index.dos_of(spelling);
        int result = 0;
        if (present) {
            DosHandle h(dos_open_own(dos, DosReadOnlyMode));
            if (!h) return 1;
            Scan s;
            std::unordered_map<long, std::string> rewrites;
            Listed listed = index.listed(&s.encoding);
            // The old name must count as listed here even when the table holds the new one
            // already, or a name with quotes in it might not be parsed to its right end.
            Listed with_old = [&](std::string_view name) {
                return to_host(std::string(name), s.encoding) == old_host || listed(name);
            };
            ScanResult scanned = scan_file(
                h.get(), with_old, s, [&](std::size_t k, const Line &line, const Entry &e) {
                    std::string why, field;
                    // A line that uses the host name gets the new host name, and one that uses the
                    // DOS name gets the new DOS name. If the new host name cannot be written as a
                    // field, the line stays as it is.
                    if (to_host(e.name, s.encoding) == old_host)
                        field = name_field(new_host, s.encoding, with_old, why);
                    else if (ascii_upper(e.name) == old_dos)
                        field = new_dos;
                    if (!field.empty())
                        rewrites[static_cast<long>(k)] = field + line.text.substr(e.name_end);
                });
            if (scanned != ScanResult::Done) return 1;
            if (!rewrites.empty()) {
                const std::unordered_set<long> none;
                const std::vector<Line> nothing_added;
                Rewritten contents(h.get(), s, rewrites, none, nothing_added);
                result = dos_replace_file(dos, contents, nullptr) != 0 ? 1 : 0;
            }
        }
        // The agreements move only when the file was rewritten or needed no change, so that the
        // file and the memory go on using the same name.
        if (result == 0) write_memory(memory);
        return result;
    } catch (const std::bad_alloc &) {
        return 1;
    }
}

} // namespace tvx
