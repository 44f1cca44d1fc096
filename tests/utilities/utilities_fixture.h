#pragma once
// Whole sessions of the file utilities in a temporary directory: scripts that reach the
// Information and Utilities items from the editor, the message box's text at any key read, the
// files of the directory and their bytes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace tvx::test {

enum { InformationMenu = 1, UtilitiesMenu = 3 };
enum { FileInformation = 0, DiskInformation = 1, FileAttributes = 3 };
enum { DeleteItem = 0, CopyItem = 1, RenameItem = 2, BrowseItem = 3 };

// A script built key by key; at() is the index of the next key, whose read the screen of
// interest stands before.
struct Script {
    std::vector<std::string> keys;

    Script &then(const std::vector<std::string> &more) {
        keys.insert(keys.end(), more.begin(), more.end());
        return *this;
    }
    Script &then(const std::string &key) {
        keys.push_back(key);
        return *this;
    }
    // From the editor: Esc to the menu bar, the title's hot letter, Down to the item, Enter.
    Script &choose(int menu, int item) {
        static const char HotLetters[] = "FIPUOQ";
        then({keys::Esc, std::string(1, HotLetters[menu])});
        for (int i = 0; i < item; ++i)
            then(keys::Down);
        return then(keys::Enter);
    }
    // Each character of text as a key of its own.
    Script &type(const std::string &text) {
        for (char c : text)
            then(std::string(1, c));
        return *this;
    }
    std::size_t at() const { return keys.size(); }
};

inline std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The text of the message box or the critical-error box ("" when none shows), its second row
// joined to its first.
inline std::string message_on(const ScreenSnapshot &s) {
    if (s.text(31, 9, 18) != " Error / Warnings " && s.text(32, 9, 16) != " Critical Error ")
        return "";
    std::string first = trim_right(s.text(20, 11, 42));
    std::string second = trim_right(s.text(20, 12, 42));
    second.erase(0, second.find_first_not_of(' '));
    return second.empty() ? first : first + " " + second;
}

// The footer label of the bottom frame line: "Esc-Exit" while a pull-down is open.
inline std::string footer_on(const ScreenSnapshot &s) {
    return s.text(66, 23, 8);
}

// A notes database record of NoteSize 16.
inline std::string db_record(const std::string &field, const std::string &note) {
    return field + std::string(1, '\0') + note + std::string(16 - note.size(), ' ');
}
inline const std::string DbHeader = "\x10\x01"; // NoteSize 16, SortOrder 1

struct UtilitySession : ::testing::Test {
    TempDir dir;

    // Every name in the directory, hidden ones included, in byte order.
    std::vector<std::string> names(const std::string &folder = "") const {
        std::vector<std::string> out;
        DIR *d = opendir(folder.empty() ? dir.path.c_str() : dir.sub(folder).c_str());
        if (!d) return out;
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") out.push_back(n);
        }
        closedir(d);
        std::sort(out.begin(), out.end());
        return out;
    }
    mode_t mode(const std::string &name) const {
        struct stat st {};
        return lstat(dir.sub(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

} // namespace tvx::test
