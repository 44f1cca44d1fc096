#include "app/error_output.h"

#include "store/note_text.h"

namespace tvx {

void print_error(std::FILE *err, const std::string &message) {
    std::string line = "tamrovex: " + escape_message(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), err);
}

} // namespace tvx
