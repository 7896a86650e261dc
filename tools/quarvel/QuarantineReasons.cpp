#include "QuarantineReasons.h"

#include "QuarantinePaths.h"
#include "platform/AsciiText.h"
#include "platform/ConfinedFolder.h"
#include "util/StoreNames.h"

#include <cerrno>
#include <cstring>

namespace quarvel::cli {
namespace {

std::string systemText(int error) {
    std::string text = std::strerror(error);
    if (!text.empty()) {
        text[0] = platform::asciiLower(text[0]); // a translated text's first byte may be half a character
    }
    return text;
}

std::string indexProblem(const std::string& path) {
    const std::string index = util::indexFileName(path.substr(0, 1));
    return "the quarantine index " + index + " (" + nativeOf(index) +
           ") cannot be read; nothing in that quarantine changes until it is repaired or moved away";
}

} // namespace

std::string isolateFailure(const std::string& path, int error) {
    switch (error) {
    case ENOENT:
        return "no such file";
    case EISDIR:
        return "is a folder";
    case EINVAL:
        return "is not a regular file (a pipe, a device or a socket)";
    case EPERM:
        return "is inside a quarantine folder";
    case EIO:
        return indexProblem(path);
    case 0:
        return "not quarantined";
    default:
        return "not quarantined: " + systemText(error);
    }
}

std::string restoreFailure(const std::string& path, int error) {
    switch (error) {
    case ENOENT:
        return "nothing is quarantined under " + path +
               " (paths are written as when quarantined; see quarvel list)";
    case EISDIR:
        return "a folder stands at " + path + "; the quarantined copy is kept";
    case EPERM:
        return "its folder is inside a quarantine folder; the quarantined copy is kept";
    case ELOOP:
        if (const auto link = platform::refusedLinkOn(path)) {
            return "the link " + *link +
                   " on the way belongs to another user and is not followed; the quarantined copy is kept";
        }
        return "too many links on the way; the quarantined copy is kept";
    case 0:
        return "not restored; the quarantined copy is kept";
    default:
        return "not restored: " + systemText(error) + "; the quarantined copy is kept";
    }
}

std::string sourceNotDeleted(int error) {
    if (error == EBUSY) {
        return "another file stands at the path now";
    }
    return error != 0 ? systemText(error) : "it is still there";
}

std::string halfMoveProblem(int error) {
    return "copied to quarantine, but the source could not be deleted: " + sourceNotDeleted(error) +
           "; both are kept";
}

} // namespace quarvel::cli
