#pragma once
// The freedesktop comment of a file, the extended attribute "user.xdg.comment" (UTF-8 text).
#include <string>
#include <vector>

namespace tvx {

enum DosCommentResult {
    CommentDone = 0,
    CommentNone = 1,        // the file has no comment
    CommentUnsupported = 2, // the file system has no extended attributes
    CommentFailed = 3,      // any other refusal; the reason says why
};

// Reads the comment of the file a DOS name (or a path) stands for.
int dos_get_comment(const std::string &dos_name, std::string &text);
struct DosComment {
    bool found = false;
    std::string text;
};
// The comments of many files of the current directory, by DOS name, in one pass over the
// listing: CommentDone (out[i] for dos_names[i]), or CommentUnsupported at the first sign that
// the file system has no extended attributes.
int dos_get_comments(const std::vector<std::string> &dos_names, std::vector<DosComment> &out);
// True when the listing of the current directory read the comments and found none: then
// dos_get_comments finds none for any name, and there is no need to ask it.
bool dos_listing_found_no_comments();
// Writes it. A comment that already holds text is not written again.
int dos_set_comment(const std::string &dos_name, const std::string &text, std::string &reason);
// Removes it: CommentDone (also where there was none), CommentUnsupported or CommentFailed.
int dos_remove_comment(const std::string &dos_name, std::string &reason);

} // namespace tvx
