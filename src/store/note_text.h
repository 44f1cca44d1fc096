#pragma once
// Notes and names as text for other programs: a note is NoteSize bytes of the notes' code page
// whose blanks are spaces and NULs; host names are bytes, UTF-8 as a rule.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tvx {

bool note_is_blank(const std::uint8_t *note, int size);
// How many bytes of the note are left without its trailing blanks, and those bytes.
int note_length(const std::uint8_t *note, int size);
std::string note_bytes(const std::uint8_t *note, int size);
// Those bytes as the characters the notes' code page shows, in UTF-8 (a NUL is a space).
std::string note_to_utf8(const std::uint8_t *note, int size);

// One line of text, whatever it holds: tab, LF, CR and backslash as \t \n \r \\, other control
// characters (C0, DEL, C1) and bytes that are not UTF-8 as \xHH; the rest as it is.
std::string escape_name(const std::string &host_name);
// The same escapes for a message whose names are escaped already: a backslash stays as it is, so
// that an escaped name is not escaped twice, and no control character gets through either way.
std::string escape_message(const std::string &text);
// Valid UTF-8 without control characters.
bool is_plain_text(const std::string &text);
// The note without its trailing blanks, in UTF-8, control codes 00h-1Fh and backslashes escaped
// as escape_name does.
std::string escape_note(const std::uint8_t *note, int size);

// UTF-8 text as note bytes. 0, or 1 with lacking set to the first character that the notes' code
// page lacks (-1 for bytes that are not UTF-8). Control characters count as lacking, unless
// controls_as_spaces turns them into spaces.
int utf8_to_note(const std::string &text, std::string &out, char32_t &lacking,
                 bool controls_as_spaces);
// The same where nothing may be refused: what cannot be had becomes '?'.
std::string utf8_to_note_lenient(const std::string &text);
// Cuts note bytes to size after dropping their trailing blanks; true when text was lost.
bool fit_note(std::string &note, int size);

// "U+20AC".
std::string unicode_name(char32_t c);

// The host name of FileRecord i (its DOS name as the listing showed it).
std::string record_host_name(std::size_t i);
// Writes note bytes into FileRecord i, padded with spaces (at most NoteSize bytes).
void set_record_note(std::size_t i, const std::string &note);

} // namespace tvx
