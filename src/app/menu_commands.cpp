/*
 * Holds the constant table that the menu bar, the pull-down loop and the editor's shortcuts share,
 * with the two lookups into it. A title is found by its hot letter, an item by its scan code, and
 * the caller then runs the row's command. The entries must stand in the order of MenuIndex, since
 * a menu's number is its place in the array. The constexpr functions check the table while it is
 * compiled, so a label that disagrees with its shortcut, or a key given twice, stops the build.
 */
#include "app/menu_commands.h"

#include "commands/browse_selected_file.h"
#include "commands/cancel.h"
#include "commands/change_path.h"
#include "commands/change_setup_string.h"
#include "commands/copy_selected_file.h"
#include "commands/delete_selected_file.h"
#include "commands/disk_information.h"
#include "commands/file_attributes.h"
#include "commands/file_information.h"
#include "commands/new_notes.h"
#include "commands/note_size.h"
#include "commands/print_notes_to_disk.h"
#include "commands/print_notes_to_lpt1.h"
#include "commands/print_selected_note.h"
#include "commands/printer_set_reset.h"
#include "commands/quit.h"
#include "commands/rename_selected_file.h"
#include "commands/save.h"
#include "commands/save_options.h"
#include "commands/sort_criteria.h"
#include "commands/text_colors.h"
#include "platform/terminal/key_codes.h"

namespace tvx {

// clang-format off
constexpr MenuEntry Menus[MenuCount] = {
    // title {label, hot}, column, pull-down cells,
    //     items {label, hot, shortcut key, its text, command, closes}
    {{"File", 'F'}, 3, {PulldownTop, PulldownBottom, 2, 27}, {
        {" Save              F2  ", 0, key::F2, "F2", save_command, true},
        {" Cancel         ALT-C  ", 0, key::AltC, "ALT-C", cancel_command, true},
        {" New                   ", 0, NoShortcut, nullptr, new_notes_command, true},
        {" Change Path ...   F3  ", 0, key::F3, "F3", change_path_command, true, true}}},
    {{"Information", 'I'}, 10, {PulldownTop, PulldownBottom, 9, 40}, {
        {" File Information  F4  ", 0, key::F4, "F4", file_information_command, false},
        {" Disk Information      ", 0, NoShortcut, nullptr, disk_information_command, false},
        {" Sort Criteria ...     ", 0, NoShortcut, nullptr, sort_criteria_command, true},
        {" File Attributes ...   ", 0, NoShortcut, nullptr, file_attributes_command, false}}},
    {{"Print Notes", 'P'}, 24, {PulldownTop, PulldownBottom, 23, 48}, {
        {" Print Notes to Disk   ", 0, NoShortcut, nullptr, print_notes_to_disk_command, false},
        {" Print Notes to Lpt1   ", 0, NoShortcut, nullptr, print_notes_to_lpt1_command, false},
        {" Print Selected Note   ", 0, NoShortcut, nullptr, print_selected_note_command, false},
        {" Printer Set / Reset   ", 0, NoShortcut, nullptr, printer_set_reset_command, false}}},
    // Delete, Copy and Rename close the pull-down themselves once they have done their work.
    {{"Utilities", 'U'}, 38, {PulldownTop, PulldownBottom, 37, 62}, {
        {" Delete Selected File  ", 0, NoShortcut, nullptr, delete_selected_file_command, false},
        {" Copy Selected File    ", 0, NoShortcut, nullptr, copy_selected_file_command, false},
        {" Rename Selected File  ", 0, NoShortcut, nullptr, rename_selected_file_command, false},
        {" Browse Selected File  ", 0, NoShortcut, nullptr, browse_selected_file_command, false}}},
    {{"Options", 'O'}, 50, {PulldownTop, PulldownBottom, 49, 74}, {
        {" Text Colors ...       ", 0, NoShortcut, nullptr, text_colors_command, true},
        {" Change Setup String ..", 0, NoShortcut, nullptr, change_setup_string_command, true},
        {" Note Size ...         ", 0, NoShortcut, nullptr, note_size_command, true, true},
        {" Save Options ...      ", 0, NoShortcut, nullptr, save_options_command, true}}},
    {{"Quit", 'Q', NoShortcut, nullptr, quit_command, true}, 60, {0, 0, 0, 0}, {}},
};
// clang-format on

namespace {

// The width between a pull-down's side borders: draw_pulldown puts them one column before the
// label and 23 after its start. A longer label would run over the right border, a shorter one
// would leave part of the row without highlight.
constexpr int LabelLength = 23;

// Counts up to the NUL in a form that static_assert can evaluate; the pointer must not be null.
constexpr int length(const char *s) {
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

// The label's last word, before the two blanks every item ends with, is the key's text.
constexpr bool ends_with_word(const char *label, const char *word) {
    if (!label || !word) return false;
    const int n = length(label), k = length(word);
    // The length test comes first so that no index falls below 0. For "F2" in a label of 23,
    // indexes 21 and 22 must be blank, the word lies at 19 and 20, and index 18 must be blank too,
    // so that a longer word with the same ending does not match.
    if (n < k + 3 || label[n - 1] != ' ' || label[n - 2] != ' ' || label[n - 3 - k] != ' ')
        return false;
    for (int i = 0; i < k; ++i)
        if (label[n - 2 - k + i] != word[i]) return false;
    return true;
}

// A row shows its shortcut at the end of its label, and a row without one shows none of the
// menus' key texts there.
constexpr bool label_agrees(const CommandRow &row) {
    // A key text needs both a key and a label that ends with it.
    if (row.key_text) return row.key != NoShortcut && ends_with_word(row.label, row.key_text);
    if (row.key != NoShortcut) return false;
    // Catches a label that still shows a key its row does not have, such as one ending in F3 with
    // NoShortcut. Only key texts used somewhere in the table are looked for.
    for (const MenuEntry &m : Menus)
        for (const CommandRow &other : m.items)
            if (other.label && other.key_text && ends_with_word(row.label, other.key_text))
                return false;
    return true;
}

constexpr bool rows_agree() {
    for (const MenuEntry &m : Menus) {
        // normal_title redraws the first cell with the hot letter, so the two must be equal. A
        // title may have no shortcut because find_shortcut looks through the items alone.
        if (m.title.hot != m.title.label[0] || m.title.key != NoShortcut) return false;
        for (const CommandRow &row : m.items) {
            // Quit's items are empty, with null labels; has_pulldown relies on the same mark.
            if (!row.label) continue;
            // An item's hot letter would have no effect, as menu_for_hot_letter reads the titles
            // only.
            if (length(row.label) != LabelLength || row.hot != 0) return false;
            if (!label_agrees(row)) return false;
        }
    }
    return true;
}

// No key is the shortcut of two rows.
constexpr bool shortcuts_distinct() {
    // find_shortcut returns the first match, so a second row with the same key could not be
    // reached by it. Addresses are compared to keep a row from clashing with itself.
    for (const MenuEntry &a : Menus)
        for (const CommandRow &x : a.items)
            for (const MenuEntry &b : Menus)
                for (const CommandRow &y : b.items)
                    if (&x != &y && x.label && y.label && x.key != NoShortcut && x.key == y.key)
                        return false;
    return true;
}

static_assert(rows_agree(), "a label, its shortcut and its key text must say the same");
static_assert(shortcuts_distinct(), "a key is the shortcut of one row");

} // namespace

// The hot letters must be capitals for the second comparison to give the small letter: 'F' is 70,
// and 70 - 65 + 97 is 102, 'f'. If two titles shared a letter the first would win; the checks
// above do not test for that.
int menu_for_hot_letter(int key) {
    for (int menu = 0; menu < MenuCount; ++menu) {
        const char hot = Menus[menu].title.hot;
        if (key == hot || key == hot - 'A' + 'a') return menu;
    }
    return -1;
}

// The row points into the constant table, so it stays valid for the whole run. For F4 the result
// is the File Information row and menu 1. Without the NoShortcut test, a scan of -1 would match
// the first row that has no key, New.
Shortcut find_shortcut(int scan) {
    for (int menu = 0; menu < MenuCount; ++menu)
        for (const CommandRow &row : Menus[menu].items)
            if (row.label && row.key != NoShortcut && row.key == scan) return {&row, menu};
    return {nullptr, -1};
}

} // namespace tvx
