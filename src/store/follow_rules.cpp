/*
 * Recognises a file by its id and birth time among earlier sightings, and decides from that which
 * stored note it gets. The searches and the check of a name all rest on saw_file, so a change
 * there shifts every one of them.
 */
#include "store/follow_rules.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace tvx {

// Zero matches any birth, so matches do not chain: 5 and 7 both match 0 but not each other.
bool same_birth(std::int64_t a, std::int64_t b) {
    return a == 0 || b == 0 || a == b;
}

bool saw_file(const FollowFile &seen, const FollowFile &file) {
    return seen.id == file.id && same_birth(seen.born, file.born);
}

std::optional<std::size_t> moved_from(std::span<const FollowSighting> entries,
                                      const FollowFile &file,
                                      const std::function<bool(std::size_t)> &still_holds) {
    std::optional<std::size_t> newest;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const FollowSighting &e = entries[i];
        if (!saw_file(e.seen, file) || e.own_path) continue;
        // One entry that still holds ends the search, even after a candidate was found.
        if (still_holds(i)) return std::nullopt;
        // On equal times the later entry wins: 3, 7, 7 gives index 2.
        if (!newest || e.time >= entries[*newest].time) newest = i;
    }
    return newest;
}

std::optional<std::size_t> back_from_lost(std::span<const FollowFile> seen,
                                          const FollowFile &file) {
    std::optional<std::size_t> newest;
    // No times here: the last match in the span counts as newest.
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (saw_file(seen[i], file)) newest = i;
    return newest;
}

bool name_saw_another_file(const std::optional<FollowFile> &under_name, const FollowFile &file) {
    return under_name && under_name->id.known() && !saw_file(*under_name, file);
}

} // namespace tvx

namespace tvx {

NoteChoice choose_note(const NoteClaims &c, const FollowFile &file) {
    if (c.name_note && !name_saw_another_file(c.under_name, file)) return NoteChoice::ByName;
    if (c.own_elsewhere) return NoteChoice::OwnFromElsewhere;
    // Here the name's last sighting was another file.
    if (c.name_note && !c.name_file_seen) return NoteChoice::ByName;
    return NoteChoice::None;
}

bool kept_whole_elsewhere(std::size_t note_length, int note_size) {
    return note_size > 0 && note_length > static_cast<std::size_t>(note_size);
}

} // namespace tvx
