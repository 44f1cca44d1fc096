#pragma once
// The one way out to standard error: every message the program writes there.
#include <cstdio>
#include <string>

namespace tvx {

// "tamrovex: " and the message on a line of its own. Control characters and bytes that are not
// UTF-8 are escaped as --list escapes names, so that no name in a message can reach the terminal
// as a control sequence; names escaped already (escape_name) come out as they are.
void print_error(std::FILE *err, const std::string &message);
// print_error for each line of the text.
void print_errors(std::FILE *err, const std::string &lines);

} // namespace tvx
