/*
 * Hands out a file page by page, a short page padded with blanks.
 */
#include "utilities/file_browser.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/fs/dosfs.h"

namespace tvx {

PageReader::PageReader(const std::string &dos_name) : file_(dos_open(dos_name, DosReadOnlyMode)) {}

PageRead PageReader::next(std::uint8_t *page) {
    if (at_end_) return PageRead::PastEnd;
    std::memset(page, ' ', BrowsePageSize);
    long got = file_ ? dos_read(file_.get(), page, BrowsePageSize) : -1;
    if (got >= static_cast<long>(BrowsePageSize)) return PageRead::Page;
    if (got < 0) std::memset(page, ' ', BrowsePageSize);
    // A file of exactly 969 bytes gives Page, then a blank LastPage with 0 bytes read, then
    // PastEnd.
    at_end_ = true;
    return PageRead::LastPage;
}

} // namespace tvx
