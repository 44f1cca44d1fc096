// The note size applied to the table: which size the options keep when the new table cannot be
// had, and the notes cut or filled up with spaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/edit_view.h"
#include "store/note_size.h"
#include "store/store_fixture.h"

namespace tvx::test {
namespace {

struct SizeCase {
    const char *name;
    int to;
    bool no_memory;
    Relayout result;
    int configured;  // the options' NoteSize after
    int table_notes; // the table's NoteSize after
};

// clang-format off
const SizeCase SizeCases[] = {
    {"SameSize",             16, false, Relayout::Unchanged, 16, 16},
    {"Longer",               20, false, Relayout::Done,      20, 20},
    {"Shorter",               8, false, Relayout::Done,       8,  8},
    // A longer size is kept only once the table has it ...
    {"LongerWithoutMemory",  20, true,  Relayout::NoMemory,  16, 16},
    // ... a shorter one, whose loss the user has confirmed, at once.
    {"ShorterWithoutMemory",  8, true,  Relayout::NoMemory,   8, 16},
};
// clang-format on

struct ApplyNoteSize : StoreTest, ::testing::WithParamInterface<SizeCase> {};

TEST_P(ApplyNoteSize, KeepsTheSizeAndTheNotes) {
    const SizeCase &c = GetParam();
    start();
    make_file_table({{"ALPHA.TXT", "ABCDEFGHIJKLMNOP"}, {"BETA.DOC", "short"}}, 16);
    Config->NoteSize = 16;
    EditView.CursorRow = 1;
    mem_fail_always(c.no_memory);
    EXPECT_EQ(apply_note_size(c.to), c.result);
    mem_fail_always(false);
    EXPECT_EQ(Config->NoteSize, c.configured);
    EXPECT_EQ(Files.NoteSize, c.table_notes);
    EXPECT_EQ(table_names(), (std::vector<std::string>{"ALPHA.TXT", "BETA.DOC"}));
    EXPECT_EQ(note(0), padded(std::string("ABCDEFGHIJKLMNOP").substr(0, c.table_notes)));
    EXPECT_EQ(note(1), padded("short"));
    // A new table puts the editor back on the first record.
    EXPECT_EQ(EditView.CursorRow, c.result == Relayout::Done ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyNoteSize, ::testing::ValuesIn(SizeCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tvx::test
