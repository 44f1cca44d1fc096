#pragma once
// The rules of the exchange with other programs' descriptions (descript.ion, user.xdg.comment):
// which side changed since the last agreement and so wins, which of a file's lines a reader
// takes, which spelling of descript.ion is in force, how its encoding is decided and where a
// quoted name ends. They look at no file themselves: what they need is handed in.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tvx {

// Which side wins where a note and its description differ.
enum class DescriptPrefer { Later, Notes, Descript };

// ---- Which side wins ----

// One file's note and the other program's description (its line, or its comment), as the
// exchange sees them now and as the memory has them from the last export or import.
struct ExchangeFacts {
    bool agreed = false;        // the memory holds an agreement for the file
    bool note_changed = false;  // its text is not the agreed note's (its size aside), or this
                                // program cleared it since
    bool note_lost = false;     // blank, while the agreed note was not, and not cleared here: the
                                // database lost it (deleted, cut short), nobody cleared it
    bool other_changed = false; // the description (or its line) is not as agreed
    bool other_gone = false;    // no line (no comment) at all
    bool note_blank = false, other_blank = false;
    bool gives = false; // the description already gives the note
    DescriptPrefer prefer = DescriptPrefer::Later;
    int later = 0; // > 0: the other side was written after the notes; < 0 before; 0 at once
};

enum class ExchangeSide { Agree, Notes, Other, Neither };
enum class ExchangeWhy {
    None,
    NoteChanged,  // the note changed since the last export or import
    OtherChanged, // the description changed since then
    OtherGone,    // its line (its comment) went since then
    NoteLost,     // the note was not cleared here
    OtherLater,   // both changed, or nothing is agreed: the description was written last
    NotesLater,
    AtOnce
};
struct ExchangeVerdict {
    ExchangeSide side = ExchangeSide::Agree;
    bool contested = false; // both sides say something, and not what was agreed
    ExchangeWhy why = ExchangeWhy::None;
    bool by_time() const {
        return why == ExchangeWhy::OtherLater || why == ExchangeWhy::NotesLater ||
               why == ExchangeWhy::AtOnce;
    }
};
// Nothing changed on either side: agreed, whatever the two say (a note size raised since does
// not make a note changed). Otherwise a description that gives the note agrees. Without an
// agreement a blank side loses nothing: the other wins. Else the preferred side, the side that
// changed since the agreement (a lost note counts as unchanged), or, both changed or nothing
// agreed, the side written later.
ExchangeVerdict exchange_side(const ExchangeFacts &facts);

// ---- Which line a reader takes ----

// Of the lines that readers take for a file, first first (the first naming it, which DOS
// readers take; the last naming it exactly, which file managers take), whether each changed
// since the agreement (without one: whether it does not give the note): the index of the line
// the exchange reads, the first that changed, else the first; -1 for none.
int reader_line_taken(std::span<const bool> changed);

// ---- Which spelling is in force ----

struct SpellingFacts {
    bool lower_present = false;      // descript.ion is there
    std::string other_present;       // another spelling that is there (DESCRIPT.ION), or ""
    std::string remembered;          // the spelling of the last export or import, or ""
    bool remembered_present = false; // that one is there now
};
// The lower-case one when it is there (the only one some file managers read and write). A
// remembered spelling that is gone was deleted by the program that writes it (a file manager
// deletes descript.ion with its last comment): it stays in force, empty, so that its lines
// count as removed, when it is the lower-case one or no other spelling is there. Else another
// spelling that is there; else descript.ion, new.
std::string spelling_in_force(const SpellingFacts &facts);

// ---- The encoding ----

enum class DescriptEncoding { Utf8, Cp437, Utf16Le, Utf16Be };
// From the file's first bytes (its byte order mark) and whether the text of every line (what
// comes before its Ctrl-D: another program's data after it is no text and decides nothing) is
// UTF-8: UTF-16 after its mark, UTF-8 after its mark or when the text is, else code page 437.
DescriptEncoding descript_encoding(std::string_view start, bool text_is_utf8);
// Where a line's text ends: at its first Ctrl-D, else at its end.
std::size_t text_end(std::string_view line);

// ---- Names in double quotes ----

// Where the name of a line that starts with a double quote ends (after its closing quote), as
// file managers write such a name: in quotes, quotes inside it as they are
// ("say "hi".txt" text). A closing quote is one followed by a blank, a Ctrl-D or the end of the
// text; of those, the first whose name is listed, else the first. 0 when there is none.
std::size_t quoted_name_end(std::string_view text,
                            const std::function<bool(std::string_view)> &listed);

} // namespace tvx
