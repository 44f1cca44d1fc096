/*
 * Settles a note changed on two sides by comparing digests of its base, own and disk texts, never
 * the texts themselves.
 */
#include "store/merge_rule.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/note_text.h"
#include "store/notes_merge.h"

namespace tvx {

std::uint64_t merge_digest(std::string_view text) {
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data());
    std::size_t n = text.size();
    while (n > 0 && note_is_blank(bytes + n - 1, 1)) // as note_bytes drops them
        --n;
    NotesDigest d;
    d.add(bytes, n);
    return d.sum();
}

std::uint64_t no_note_digest() {
    // Computed on the first call and kept, since the digest of empty text does not change.
    static const std::uint64_t none = merge_digest("");
    return none;
}

MergeOutcome merge_note(std::uint64_t base, std::uint64_t ours, std::uint64_t theirs,
                        bool deleted_there) {
    const std::uint64_t none = no_note_digest();
    if (ours == theirs) return MergeOutcome::Ours;
    if (ours == base) return MergeOutcome::Theirs;
    // Stands after the base test, so an unchanged note goes with the deleted database, and before
    // the none test, which would keep ours without a clash.
    if (deleted_there) return MergeOutcome::Clash;
    if (theirs == base) return MergeOutcome::Ours;
    if (theirs == none) return MergeOutcome::Ours; // removed there, changed here
    if (ours == none) return MergeOutcome::Theirs; // removed here, changed there
    return MergeOutcome::Clash;
}

int merged_note_size(int ours, int theirs) {
    return theirs > ours ? theirs : ours;
}

} // namespace tvx
