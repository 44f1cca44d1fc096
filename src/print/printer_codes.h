#pragma once
// The nine On and nine Off printer codes of the ConfigBlock, as decimal numbers of up to three
// characters: three blanks are no code.
#include <cstdint>
#include <string>

namespace tvx {

constexpr int PrinterCodeDigits = 3;

// The code an entry of the field means: NoPrinterCode for three blanks, otherwise the number
// as strtol reads it (0 without digits).
std::int16_t printer_code_of(const char *entry);
// The field's text of a code: three blanks for none, else the number cut to the field.
std::string printer_code_text(std::int16_t code);
// Code field (0-8 On, 9-17 Off) of the options takes the entry typed into it.
void set_printer_code(int field, const char *entry);

} // namespace tvx
