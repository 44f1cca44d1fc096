#pragma once
// The " Enter Printer Setup String " box: the nine On and nine Off printer codes, typed as
// decimal numbers of up to three characters into the ConfigBlock.
namespace tvx {

void edit_printer_codes();

} // namespace tvx
