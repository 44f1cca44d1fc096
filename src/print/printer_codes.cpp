/*
 * Converts a printer code between the stored number and the text of its three-character field,
 * with blanks on the one side and NoPrinterCode on the other.
 */
#include "print/printer_codes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "store/config_block.h"

namespace tvx {

std::int16_t printer_code_of(const char *entry) {
    if (std::strcmp(entry, "   ") == 0) return NoPrinterCode;
    return static_cast<std::int16_t>(std::strtol(entry, nullptr, 10));
}

std::string printer_code_text(std::int16_t code) {
    std::string value =
        code == NoPrinterCode ? std::string(PrinterCodeDigits, ' ') : std::to_string(code);
    // A short number is padded on the right: 27 becomes "27 ".
    value.resize(PrinterCodeDigits, ' '); // a value too long for the field (a damaged file) is cut
    return value;
}

void set_printer_code(int field, const char *entry) {
    if (Config && field >= 0 && field < PrinterCodeCount)
        Config->PrinterCodes[field] = printer_code_of(entry);
}

} // namespace tvx
