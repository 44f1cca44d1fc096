#pragma once
// What the tests of a notes file changed on disk by another program share, whether the other
// program writes the folder itself or through a Samba share: the database every session loads,
// and the saves at which a change made under typed notes must be merged.
#include <cstddef>
#include <string>
#include <vector>

#include "app/session_fixture.h"
#include "support/session_files.h"

namespace tvx::test {

// The notes file is a listed file too: a full save (F2) writes its row.
inline const std::string DbRow = note_record(std::string("TAMRO###.DB") + '\0', "");
inline const std::string Loaded = Header + note_record(Alpha, "a0") + note_record(Beta, "b0");
inline const std::string Merge = "1016 - Notes File Changed on Disk :";

// Typed here: ALPHA's note ("a0" -> "x0"). There: BETA's changed, README's added.
inline const std::string TheirChange =
    Header + note_record(Alpha, "a0") + note_record(Beta, "b1") + note_record(Readme, "r1");
inline const std::string MergedChange =
    Header + note_record(Alpha, "x0") + note_record(Beta, "b1") + note_record(Readme, "r1");

// A session that types "x" over ALPHA's note, the other side changing the file at key 1, and
// saves.
struct MergingSave {
    const char *what;
    std::vector<std::string> keys;
    std::size_t done; // the key read once the save is over (0: at the end)
    std::string file; // the notes file after the save
};

inline std::vector<MergingSave> every_merging_save() {
    using namespace keys;
    return {{"F2", {"x", F2, Home}, 2, MergedChange + DbRow},
            {"Quit", ThreeFileSession::with_quit({"x"}), 0, MergedChange},
            {"F3", {"x", F3, Esc, Home}, 3, MergedChange},
            {"hang-up", {"x", Home}, 0, MergedChange}};
}

} // namespace tvx::test
