#pragma once
// The command line, GNU style: the full-screen program in a directory, or one of the modes that
// work without a terminal (long options, unique abbreviations, "--" ends the options).
#include <cstdio>
#include <string>
#include <vector>

namespace tvx {

enum class RunMode {
    Screen,
    Help,
    Version,
    List,
    Note,
    ExportDescript,
    ImportDescript,
    ExportXattr,
    Lost,
    Find
};

struct CommandLine {
    RunMode mode = RunMode::Screen;
    bool all = false;                     // --list --all
    bool dos_names = false;               // --list --dos-names
    bool forget = false;                  // --lost --forget PATH
    bool restore = false;                 // --lost --restore PATH NEWPATH
    std::string restore_to;               // NEWPATH
    std::string directory;                // DIR; "" is the current directory
    std::string file;                     // --note FILE, --lost --forget PATH
    std::string text;                     // --note FILE TEXT, --find TEXT
    std::vector<std::string> directories; // --find TEXT DIR...; none is the current one
    bool set_note = false;                // TEXT was given
    int prefer = 0;          // --prefer-notes 1, --prefer-descript 2 (with the descript.ion modes)
    bool null = false;       // -z, --null: each field written as it is and ended by NUL
    std::string files_from;  // --files-from=FILE ("-" standard input): the FILEs of --note,
                             // the DIRs of --find, one a line
    bool names_null = false; // -0: the names of --files-from end in NUL, not in a line end
    bool sort_dos = false;   // --sort=dos: --list in the program's order, not the names'
    bool codepage_given = false; // --codepage N: the notes' code page for this run
    std::string codepage;
    std::string codepage_source; // where the page in use was chosen ("" the default)
};

// 0, or 2 for a wrong command line (the error and a short usage have been written to err).
// Also chooses the notes' code page (--codepage, TAMROVEX_CODEPAGE, the user's configuration
// file): an unknown one is a wrong command line too.
int parse_command_line(int argc, char **argv, CommandLine &line, std::FILE *err);
void print_help(std::FILE *out);
// The version and the notes' code page in use, with where it was chosen.
void print_version(std::FILE *out, const CommandLine &line);

} // namespace tvx
