// user.xdg.comment over getxattr and setxattr. The value follows a symbolic link to its file,
// as the listing does.
#include "platform/fs/dos_comment.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/host_seam.h"
#include "platform/fs/dos_listing.h"
#include "platform/fs/dosfs_internal.h"

namespace tvx {
namespace {

constexpr const char *CommentName = "user.xdg.comment";

bool unsupported(int e) {
    return e == EOPNOTSUPP || e == ENOTSUP;
}

long read_value(const std::string &host, std::string &text) {
    return dosfs::read_comment(host.c_str(), text);
}

} // namespace

long dosfs::read_comment(const char *path, std::string &text) {
    if (int e = seam::comment_fault()) {
        errno = e;
        return -1;
    }
    char first[256];
    ssize_t n = getxattr(path, CommentName, first, sizeof first);
    if (n >= 0) {
        text.assign(first, static_cast<std::size_t>(n));
        return n;
    }
    std::vector<char> buffer(sizeof first);
    while (errno == ERANGE && buffer.size() < 65536) {
        buffer.resize(buffer.size() * 4);
        n = getxattr(path, CommentName, buffer.data(), buffer.size());
        if (n >= 0) {
            text.assign(buffer.data(), static_cast<std::size_t>(n));
            return n;
        }
    }
    return -1;
}

int dos_get_comment(const std::string &dos_name, std::string &text) {
    text.clear();
    if (read_value(dos_resolve(dos_name), text) >= 0) return CommentDone;
    if (unsupported(errno)) return CommentUnsupported;
    return errno == ENODATA ? CommentNone : CommentFailed;
}

namespace {

// Whether the listing is the current directory's.
bool listing_is_here(const dosfs::View &listing) {
    struct stat here {};
    return listing.valid && stat(".", &here) == 0 && here.st_dev == listing.dev &&
           here.st_ino == listing.ino;
}

} // namespace

bool dos_listing_found_no_comments() {
    const dosfs::View &listing = dosfs::Fs.Listing;
    return listing.comments_read && listing.comments.empty() && listing_is_here(listing);
}

int dos_get_comments(const std::vector<std::string> &dos_names, std::vector<DosComment> &out) {
    out.assign(dos_names.size(), DosComment{});
    // The listing's own host names, when it is this directory's: no lookup for each file.
    const dosfs::View &listing = dosfs::Fs.Listing;
    bool current = listing_is_here(listing);
    if (current && listing.comments_read) {
        // The listing read them with the sizes: no call to the host for each file.
        if (listing.comments.empty()) return CommentDone;
        for (std::size_t i = 0; i < dos_names.size(); ++i) {
            long at = listing.find_dos(dos_names[i].c_str());
            if (at < 0) continue;
            auto c = std::lower_bound(
                listing.comments.begin(), listing.comments.end(), static_cast<std::uint32_t>(at),
                [](const dosfs::ListedComment &x, std::uint32_t index) { return x.index < index; });
            if (c == listing.comments.end() || c->index != static_cast<std::uint32_t>(at)) continue;
            out[i].found = true;
            out[i].text = c->text;
        }
        return CommentDone;
    }
    // The host names first (the lookups walk the listing in order), then the reads, a few
    // threads at them at once and in the order of the files' inodes, which is about the order
    // the kernel keeps them in.
    std::vector<std::string> hosts(dos_names.size());
    std::vector<std::pair<std::uint64_t, std::size_t>> by_inode(dos_names.size());
    for (std::size_t i = 0; i < dos_names.size(); ++i) {
        long at = current ? listing.find_dos(dos_names[i].c_str()) : -1;
        hosts[i] = at >= 0 ? listing.host(static_cast<std::size_t>(at)) : dos_resolve(dos_names[i]);
        by_inode[i] = {at >= 0 && listing.inodes ? listing.inodes[at] : 0, i};
    }
    std::sort(by_inode.begin(), by_inode.end());
    std::atomic<bool> none_here = false;
    dosfs::in_slices(by_inode.size(), [&](unsigned, std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last && !none_here.load(std::memory_order_relaxed); ++k) {
            const std::size_t i = by_inode[k].second;
            if (read_value(hosts[i], out[i].text) >= 0) {
                out[i].found = true;
            } else {
                out[i].text.clear();
                if (unsupported(errno)) none_here = true;
            }
        }
    });
    return none_here ? CommentUnsupported : CommentDone;
}

int dos_set_comment(const std::string &dos_name, const std::string &text, std::string &reason) {
    reason.clear();
    std::string host = dos_resolve(dos_name);
    std::string old;
    if (read_value(host, old) >= 0 && old == text) return CommentDone;
    // The listing's comments are no longer all as they are on disk.
    dosfs::Fs.Listing.comments_read = false;
    int e = seam::comment_fault();
    if (!e && setxattr(host.c_str(), CommentName, text.data(), text.size(), 0) == 0)
        return CommentDone;
    if (!e) e = errno;
    if (unsupported(e)) return CommentUnsupported;
    reason = std::strerror(e);
    return CommentFailed;
}

int dos_remove_comment(const std::string &dos_name, std::string &reason) {
    reason.clear();
    dosfs::Fs.Listing.comments_read = false;
    int e = seam::comment_fault();
    if (!e && (removexattr(dos_resolve(dos_name).c_str(), CommentName) == 0 || errno == ENODATA))
        return CommentDone;
    if (!e) e = errno;
    if (unsupported(e)) return CommentUnsupported;
    reason = std::strerror(e);
    return CommentFailed;
}

} // namespace tvx
