#pragma once
// The two information boxes: the selected file's statistics and the disk's figures. Each waits
// for one key, which it leaves in LastKey, and changes nothing.
namespace tvx {

// " File Statistics ": name, size, date and time of the selected file; nothing when the
// directory holds no such file (a deleted record) or there is no memory for the box.
void show_file_statistics();
// " Disk Information ": label, drive, size, size of the listed files, free space.
void show_disk_information();

} // namespace tvx
