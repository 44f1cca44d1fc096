/*
 * Writes program messages to a stream, cutting a text of several lines apart before each piece is
 * escaped and prefixed.
 */
#include "app/error_output.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "store/note_text.h"

namespace tvx {

void print_error(std::FILE *err, const std::string &message) {
    std::string line = "tamrovex: " + escape_message(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), err);
}

void print_errors(std::FILE *err, const std::string &lines) {
    std::size_t start = 0;
    // An empty text still passes through once, as one empty message.
    while (start <= lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        print_error(err, lines.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace tvx
