/*
 * Turns argv into a CommandLine and sets the code page the notes are kept in. parse_command_line
 * makes one pass over the arguments, looking long options up in the Options table and gathering
 * operands. Only after that pass does it check which options go together, so they may come in any
 * order, and then it hands the operands out by mode. The code page is chosen last, through
 * choose_code_page, and is state outside the CommandLine that print_version reads back, so parsing
 * must come before it. A wrong command line gives one message and the short usage on err and
 * returns 2; otherwise the result is 0.
 */
#include "app/command_line.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/error_output.h"
#include "dialogs/logo_box.h"
#include "platform/base/code_page.h"
#include "store/note_text.h"

namespace tvx {
namespace {

// One row per long option. A row with a flag is a qualifier, a row with a nonzero prefer picks a
// side, and the others select their mode. The exceptions are files-from, codepage, sort and null:
// parse_command_line handles them by name before it looks at mode, so their RunMode::Screen is
// never used to set one. A new row of that kind needs its own branch there, or it would count as a
// mode option.
struct OptionSpec {
    const char *name;
    RunMode mode;
    bool CommandLine::*flag = nullptr; // set by a qualifier of mode, which alone it goes with
    int prefer = 0;                    // --prefer-notes 1, --prefer-descript 2
};

// The order of the rows only decides the order of the possibilities in the message for an
// ambiguous abbreviation. A new name can make an abbreviation ambiguous that worked before: --li
// means --list today, while --l already fits both list and lost.
constexpr OptionSpec Options[] = {
    {"all", RunMode::List, &CommandLine::all},
    {"codepage", RunMode::Screen},
    {"dos-names", RunMode::List, &CommandLine::dos_names},
    {"export-descript", RunMode::ExportDescript},
    {"export-xattr", RunMode::ExportXattr},
    {"files-from", RunMode::Screen},
    {"find", RunMode::Find},
    {"forget", RunMode::Lost, &CommandLine::forget},
    {"help", RunMode::Help},
    {"import-descript", RunMode::ImportDescript},
    {"list", RunMode::List},
    {"lost", RunMode::Lost},
    {"note", RunMode::Note},
    {"null", RunMode::Screen},
    {"prefer-descript", RunMode::Screen, nullptr, 2},
    {"restore", RunMode::Lost, &CommandLine::restore},
    {"prefer-notes", RunMode::Screen, nullptr, 1},
    {"sort", RunMode::Screen},
    {"version", RunMode::Version},
};

// Printed after each usage error. This text, Help and the Options table are kept in step by hand.
constexpr const char ShortUsage[] =
    "Usage: tamrovex [DIR]\n"
    "       tamrovex --list [--all] [--dos-names] [--sort=dos] [-z] [DIR]\n"
    "       tamrovex --note FILE [TEXT] | --note --files-from=FILE [-0] [-z] [TEXT]\n"
    "       tamrovex --export-descript [DIR] | --import-descript [DIR] | --export-xattr [DIR]\n"
    "       tamrovex --lost [-z] [DIR] | --lost --forget PATH\n"
    "       tamrovex --find TEXT [-z] [DIR...] | --find TEXT --files-from=FILE [-0] [-z]\n"
    "Try 'tamrovex --help' for more information.\n";

// The code pages listed here are typed in, while the error for an unknown page takes its list from
// known_code_pages_text(), so a change to the known pages has to be made here as well.
constexpr const char Help[] =
    "Usage: tamrovex [DIR]\n"
    "  or:  tamrovex --list [--all] [--dos-names] [--sort=dos] [-z] [DIR]\n"
    "  or:  tamrovex --note FILE [TEXT]\n"
    "  or:  tamrovex --note --files-from=FILE [-0] [-z] [TEXT]\n"
    "  or:  tamrovex --export-descript [DIR] | --import-descript [DIR] | --export-xattr [DIR]\n"
    "  or:  tamrovex --lost [DIR] | --lost --forget PATH | --lost --restore PATH NEWPATH\n"
    "  or:  tamrovex --find TEXT [DIR...] | --find TEXT --files-from=FILE [-0]\n"
    "Keep a one-line note for every file of a directory, in TAMRO###.DB there.\n"
    "Without an option, run the full-screen program in DIR (the current directory by default).\n"
    "\n"
    "  --list              print every file that has a note: its name, a tab, the note\n"
    "  --all               with --list, the files without a note too\n"
    "  --dos-names         with --list, each line begins with the DOS name and a tab\n"
    "  --sort=dos          with --list, in the program's order (by DOS name) instead of the\n"
    "                      byte order of the names\n"
    "  --note FILE [TEXT]  print the note of FILE, or set it to TEXT (\"\" clears it);\n"
    "                      FILE may be a DOS name, or a name in another letter case\n"
    "  --export-descript   write the notes into DIR's descript.ion\n"
    "  --import-descript   take DIR's descript.ion into the notes: where a file has none, and\n"
    "                      where its description changed after its note (see the man page)\n"
    "  --prefer-notes      with any of the three: where a note and its description (its\n"
    "                      comment) differ, the note wins\n"
    "  --prefer-descript   with any of them: the description or comment wins (else the side\n"
    "                      that changed since the last exchange, else the one written last)\n"
    "  --export-xattr      write each note into its file's user.xdg.comment attribute\n"
    "  --lost              print the notes kept for files that were gone at a save (of DIR\n"
    "                      alone when given): the file's last path, a tab, the note, a tab,\n"
    "                      the time it was kept\n"
    "  --forget PATH       with --lost, let the notes kept for PATH go\n"
    "  --restore PATH NEWPATH  with --lost, give the note kept for PATH to NEWPATH\n"
    "  --find TEXT         print every noted file under the DIRs (the current directory by\n"
    "                      default) whose note holds TEXT in any letter case: its path, a\n"
    "                      tab, the note; exit status 0 found, 1 none, 2 an error\n"
    "  --files-from=FILE   with --note, the FILEs, with --find the DIRs, one a line of FILE\n"
    "                      (- is standard input); --note then prints NAME, a tab, the note\n"
    "  -0                  with --files-from, the names end in NUL instead of a line end\n"
    "  -z, --null          end each field of the output in NUL instead of a tab or a line\n"
    "                      end, and write it as it is, without escapes\n"
    "  --codepage N        keep the notes in DOS code page N for this run (over\n"
    "                      TAMROVEX_CODEPAGE and the line \"codepage = N\" of\n"
    "                      $XDG_CONFIG_HOME/tamrovex/config, else ~/.config/tamrovex/config;\n"
    "                      437 by default): 437, 737, 775, 850, 852, 855, 857, 858, 860,\n"
    "                      861, 862, 863, 865 or 866\n"
    "  --help              display this help and exit\n"
    "  --version           output version information and exit\n"
    "\n"
    "A note follows its file when another program moves or renames it, copies and\n"
    "renames into another directory carry it there (\"1015\" says how many followed),\n"
    "and the note of a file gone at a save is kept until it comes back. What this needs\n"
    "is kept in the state directory below, never beside the files.\n"
    "\n"
    "Files are listed in the byte order of their names. Names and notes are printed in\n"
    "UTF-8; tabs, backslashes and control characters are written as \\t, \\\\, \\n, \\r\n"
    "and \\xHH (not with -z).\n"
    "\n"
    "The full-screen program saves the notes at Quit and when a signal or the loss of the\n"
    "terminal ends it. A database that cannot be read in full is kept as TAMRO###.001\n"
    "(.002 ...) before a save replaces it. A second program in a directory that another\n"
    "one lists shows the notes read-only (\"1014\") and saves only once the other has\n"
    "left; the modes above that write wait 3 s for the lock. A print to the printer is\n"
    "one job for lp -o raw, given 20 s to take each part and to end; a signal that ends\n"
    "the program during that wait gives the print up at once.\n"
    "\n"
    "Exit status: 0 on success, 1 when something could not be done, 2 for a wrong command\n"
    "line, 3 when the program had to end and could not save the notes: they are then in a\n"
    "recovery file in $XDG_STATE_HOME/tamrovex (else ~/.local/state/tamrovex), which\n"
    "standard error names.\n"
    "\n"
    "Full documentation: man tamrovex\n";

// Returns the exit status 2, so that a caller can report and leave in one statement.
int usage_error(std::FILE *err, const std::string &message) {
    print_error(err, message);
    std::fputs(ShortUsage, err);
    return 2;
}

std::string quoted(std::string_view arg) {
    return "'" + escape_name(std::string(arg)) + "'";
}

// The option a long name stands for: the exact name, else the one it is an abbreviation of.
const OptionSpec *find_option(std::string_view name, std::string &why) {
    // An exact name returns at once, whatever was collected before it, so an option whose name
    // begins another's can still be given in full.
    std::vector<const OptionSpec *> found;
    for (const OptionSpec &o : Options) {
        if (name == o.name) return &o;
        // Without the test for an empty name, --=x would match every row as an abbreviation; it is
        // reported as unrecognized instead.
        if (!name.empty() && std::string_view(o.name).substr(0, name.size()) == name)
            found.push_back(&o);
    }
    if (found.size() == 1) return found[0];
    std::string option = quoted(std::string("--") + std::string(name));
    if (found.empty()) {
        why = "unrecognized option " + option;
    } else {
        // For --ex the list reads '--export-descript' '--export-xattr'.
        why = "option " + option + " is ambiguous; possibilities:";
        for (const OptionSpec *o : found)
            why += std::string(" '--") + o->name + "'";
    }
    return nullptr;
}

} // namespace

namespace {
// Stores the value of an option that takes one, unchecked; a repeated option overwrites the
// earlier value. The last branch stands for sort, so another valued option needs a branch of its
// own or its value would be taken as a sort order.
void value_of(std::string_view option, std::string_view value, CommandLine &line,
              std::string &sorted_by) {
    if (option == "files-from") {
        line.files_from = value;
    } else if (option == "codepage") {
        // Kept apart from the text so that --codepage with an empty value still counts as given
        // and is not passed over for the environment or the file.
        line.codepage_given = true;
        line.codepage = value;
    } else
        sorted_by = value;
}

// The notes' code page as the option, the environment or the user's file choose it.
int choose_code_page(CommandLine &line, std::FILE *err) {
    // A null pointer says that the option was not given.
    CodePageSetting s = code_page_setting(line.codepage_given ? line.codepage.c_str() : nullptr);
    const std::string from = s.source == "--codepage" ? "--codepage" : s.source;
    if (!s.known)
        return usage_error(err, "unknown code page " + quoted(s.value) + " (" + from +
                                    "); the pages are " + known_code_pages_text());
    // A page can be known by number and still fail here, when iconv has no conversion for it; both
    // failures end as usage errors.
    if (!set_code_page(s.page))
        return usage_error(err, "code page " + std::to_string(s.page) + " (" + from +
                                    ") cannot be converted by the C library's iconv");
    // Recorded only once the page is in force, for print_version to name.
    line.codepage_source = s.source;
    return 0;
}
} // namespace

int parse_command_line(int argc, char **argv, CommandLine &line, std::FILE *err) {
    // Nothing from an earlier parse survives. After an error, line keeps what was read up to that
    // point and is not a usable result.
    line = CommandLine{};
    std::vector<std::string> operands;
    // Held back until the loop ends, because --sort may stand before the --list it belongs to.
    std::string sorted_by;
    // Null until a mode option is seen. line.mode has a value from the start, so it cannot tell by
    // itself whether a mode was asked for.
    const char *mode_option = nullptr;
    const OptionSpec *qualifier = nullptr; // the first given
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // A lone "-" and an empty argument are operands too. After "--" everything is, so --note
        // -- -x.txt names the file -x.txt.
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        if (arg[1] != '-') {
            // Short options may be bundled: -0z sets both. -z concerns the output, -0 the names
            // read through --files-from.
            for (char c : arg.substr(1)) {
                if (c == 'z')
                    line.null = true;
                else if (c == '0')
                    line.names_null = true;
                else
                    return usage_error(err, "invalid option -- " + quoted(std::string(1, c)));
            }
            continue;
        }
        std::string_view name = arg.substr(2);
        std::size_t equals = name.find('=');
        std::string why;
        // For --sort=dos, name is "sort=dos" and equals is 4: "sort" is looked up and "dos" is the
        // value. Without an equals sign, substr up to npos takes the whole name.
        const OptionSpec *o = find_option(name.substr(0, equals), why);
        if (!o) return usage_error(err, why);
        // The full name from the table, not what was typed, so the comparisons below also hold for
        // abbreviations such as --code=850.
        const std::string_view option = o->name;
        const bool valued = option == "files-from" || option == "sort" || option == "codepage";
        if (equals != std::string_view::npos && !valued)
            return usage_error(err,
                               std::string("option '--") + o->name + "' doesn't allow an argument");
        if (valued) {
            if (equals == std::string_view::npos) {
                if (i + 1 >= argc)
                    return usage_error(err, std::string("option '--") + o->name +
                                                "' requires an argument");
                // The next argument is the value whatever it looks like, which lets --files-from -
                // work; it also means that --sort --list takes "--list" as the sort order. The
                // increment keeps the loop from reading it again.
                value_of(option, argv[++i], line, sorted_by);
            } else {
                value_of(option, name.substr(equals + 1), line, sorted_by);
            }
            continue;
        }
        if (option == "null") {
            line.null = true;
            continue;
        }
        // Ends the parse at once, without choosing a code page, so a bad page setting in the
        // environment or the user's file cannot keep the help from being shown. A mistake earlier
        // on the line is still reported first.
        if (o->mode == RunMode::Help) {
            line.mode = o->mode;
            return 0;
        }
        // Also ends the parse, but with the code page set, since the version text shows it. A
        // --codepage after --version is not seen.
        if (o->mode == RunMode::Version) {
            line.mode = o->mode;
            return choose_code_page(line, err);
        }
        // A qualifier does not select its mode; whether the mode fits is checked after the loop,
        // so --all --list and --list --all are the same.
        if (o->flag) {
            line.*(o->flag) = true;
            if (!qualifier) qualifier = o;
            continue;
        }
        // Repeating the same preference is accepted; only the opposite one is an error.
        if (o->prefer != 0) {
            if (line.prefer != 0 && line.prefer != o->prefer)
                return usage_error(err, "--prefer-notes and --prefer-descript cannot be used "
                                        "together");
            line.prefer = o->prefer;
            continue;
        }
        // The same mode twice is accepted, two different ones are not.
        if (mode_option && line.mode != o->mode)
            return usage_error(err, std::string("--") + mode_option + " and --" + o->name +
                                        " cannot be used together");
        line.mode = o->mode;
        mode_option = o->name;
    }
    // The two names suffice because the qualifiers in the table belong to List or Lost; one for a
    // third mode needs its name added here.
    if (qualifier && line.mode != qualifier->mode)
        return usage_error(err, std::string("--") + qualifier->name + " goes with --" +
                                    (qualifier->mode == RunMode::Lost ? "lost" : "list"));
    if (line.prefer != 0 && line.mode != RunMode::ExportDescript &&
        line.mode != RunMode::ImportDescript && line.mode != RunMode::ExportXattr)
        return usage_error(err, std::string("--prefer-") +
                                    (line.prefer == 1 ? "notes" : "descript") +
                                    " goes with --export-descript, --import-descript or "
                                    "--export-xattr");
    if (!sorted_by.empty()) {
        if (line.mode != RunMode::List) return usage_error(err, "--sort goes with --list");
        if (sorted_by != "dos" && sorted_by != "name")
            return usage_error(err, "invalid argument " + quoted(sorted_by) +
                                        " for '--sort'; valid arguments are 'name' and 'dos'");
        // "name" is accepted to spell out the order used without --sort, so it leaves sort_dos
        // false.
        line.sort_dos = sorted_by == "dos";
    }
    const bool from_files = !line.files_from.empty();
    if (from_files && line.mode != RunMode::Note && line.mode != RunMode::Find)
        return usage_error(err, "--files-from goes with --note or --find");
    if (line.names_null && !from_files) return usage_error(err, "-0 goes with --files-from");
    if (line.null && line.mode != RunMode::List && line.mode != RunMode::Find &&
        line.mode != RunMode::Note && line.mode != RunMode::Lost)
        return usage_error(err, "-z goes with --list, --note, --find or --lost");
    // The number of operands the mode accepts. One suits the modes that take an optional DIR; the
    // branches below change it where theirs differs.
    std::size_t most = 1;
    if (line.mode == RunMode::Note && from_files) {
        // The file names come from the list here, so the first operand is already TEXT and one
        // operand is still the limit.
        line.set_note = !operands.empty();
        if (line.set_note) line.text = operands[0];
    } else if (line.mode == RunMode::Note) {
        if (operands.empty()) return usage_error(err, "missing FILE after --note");
        line.file = operands[0];
        // Whether TEXT was given is kept apart from its content, because an empty TEXT clears the
        // note: --note A.TXT prints it, --note A.TXT "" sets it to nothing.
        line.set_note = operands.size() > 1;
        if (line.set_note) line.text = operands[1];
        most = 2;
    } else if (line.mode == RunMode::Lost && line.restore) {
        // This branch comes before the one for --forget, so the two together are caught here
        // whichever was given first.
        if (line.forget) return usage_error(err, "--restore goes without --forget");
        if (operands.size() < 2) return usage_error(err, "missing PATH NEWPATH after --restore");
        line.file = operands[0];
        line.restore_to = operands[1];
        most = 2;
    } else if (line.mode == RunMode::Lost && line.forget) {
        if (operands.empty()) return usage_error(err, "missing PATH after --forget");
        line.file = operands[0];
    } else if (line.mode == RunMode::Find) {
        if (operands.empty()) return usage_error(err, "missing TEXT after --find");
        line.text = operands[0];
        line.directories.assign(operands.begin() + 1, operands.end());
        // With a list of directories only TEXT may be an operand. Otherwise the limit equals the
        // count, so any number of DIRs passes the check below.
        most = from_files ? 1 : operands.size();
    } else if (!operands.empty()) {
        // Reached by the remaining modes, among them --lost without a qualifier. DIR is optional,
        // and without it directory stays as the reset left it.
        line.directory = operands[0];
    }
    // Comes after the branches so that a missing operand is reported by name first. operands[most]
    // is the first one too many: --list a b has a limit of 1 and names 'b'.
    if (operands.size() > most) return usage_error(err, "extra operand " + quoted(operands[most]));
    // Last, so the code page is not touched until the rest of the line has been accepted.
    return choose_code_page(line, err);
}

void print_help(std::FILE *out) {
    std::fputs(Help, out);
}

// Needs a line from a successful parse: the page printed is the one in force, and an empty source
// means that no option, environment variable or file chose it.
void print_version(std::FILE *out, const CommandLine &line) {
    std::fprintf(out, "tamrovex (TAMROVEX Plus) %s\n", ProgramVersion);
    std::string from = line.codepage_source.empty() ? "the default" : line.codepage_source;
    std::fprintf(out, "notes' code page: %d (%s)\n", code_page(), escape_name(from).c_str());
}

} // namespace tvx
