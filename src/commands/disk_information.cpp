/*
 * Fetches the disk's figures before opening the information box, so that a failure there leaves
 * the screen untouched, then lays them out one to a row and waits for a key.
 */
#include "commands/disk_information.h"

#include <cstddef>
#include <optional>

#include "commands/information_box.h"
#include "dialogs/key_input.h"
#include "utilities/file_information.h"

namespace tvx {

Reaction disk_information_command() {
    std::optional<DiskFigures> disk = disk_figures();
    if (!disk) return Reaction::Stay;
    Box box;
    if (!open_information_box(box, box_colours().SecondaryWindowColor, " Disk Information "))
        return Reaction::Stay;
    // A disk of 100 TB would run over the frame.
    constexpr int Column = 36;
    // The cells from Column to the last one inside the frame, both counted, hence the + 1; the
    // three sizes are fitted to it.
    constexpr std::size_t Width = InformationInsideRight - Column + 1;
    put_figure(7, "Volume ID  : ", Column, formatted("%10s", disk->label.c_str()));
    put_figure(8, "Drive      : ", Column, formatted("%c", DriveLetter));
    put_figure(9, "Drive Size : ", Column, fitted_figure(disk->total_bytes, Width));
    put_figure(10, "Dir. Size  : ", Column, fitted_figure(disk->listed_bytes, Width));
    put_figure(11, "Free Space : ", Column, fitted_figure(disk->free_bytes, Width));
    read_key();
    return Reaction::Stay;
}

} // namespace tvx
