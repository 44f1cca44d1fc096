#pragma once
// The merge's rule for one note, when the notes database changed on disk since this program
// loaded or last saved it. Three versions of a note, found by its file's name:
//   base   - what was loaded or last saved,
//   ours   - the table's,
//   theirs - what is on disk now.
// A missing note and a blank one are the same: no note. Notes are compared by merge_digest.
//   - ours equal to theirs: nothing to do (ours);
//   - ours equal to base (not changed here): theirs, also when they removed it;
//   - theirs equal to base (not changed there): ours;
//   - one side removed the note, the other changed it: the change;
//   - both changed it to different texts: a clash;
//   - a database the other side deleted (theirs is no note then): every note changed here is a
//     clash.
// What becomes of a clash (asked about, or the file's text kept) is the caller's decision.
#include <cstdint>
#include <string_view>

namespace tvx {

// The digest a note is compared by: of its text without its trailing blanks, so that a blank
// note and a missing one have the same digest, no_note_digest().
std::uint64_t merge_digest(std::string_view text);
std::uint64_t no_note_digest();

enum class MergeOutcome {
    Ours,   // the table's text stays
    Theirs, // the text on disk is taken (no note where they removed it)
    Clash   // both changed it: the caller decides
};

// The rule above, on the three digests.
MergeOutcome merge_note(std::uint64_t base, std::uint64_t ours, std::uint64_t theirs,
                        bool deleted_there);

// The note size of a merge of two databases: the larger, so that no note loses a byte. A file
// without a header (theirs -1) keeps ours.
int merged_note_size(int ours, int theirs);

} // namespace tvx
