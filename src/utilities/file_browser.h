#pragma once
// Utilities, Browse Selected File: the file's bytes read a page at a time, forwards only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fs/owners.h"

namespace tvx {

constexpr int BrowsePageColumns = 57, BrowsePageRows = 17;
constexpr std::size_t BrowsePageSize = BrowsePageColumns * BrowsePageRows; // 969 bytes

enum class PageRead {
    Page,     // a whole page
    LastPage, // what was left of the file (the rest of the page blank): its end is reached
    PastEnd,  // the end was reached before: the page is as it was
};

class PageReader {
  public:
    // Opens the file of a DOS name for reading.
    explicit PageReader(const std::string &dos_name);
    // The file is open.
    explicit operator bool() const { return static_cast<bool>(file_); }
    // Reads the next page into page (BrowsePageSize bytes). A failed read ends the file as its end
    // does, the page blank.
    PageRead next(std::uint8_t *page);

  private:
    DosHandle file_;
    bool at_end_ = false;
};

} // namespace tvx
