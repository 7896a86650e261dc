#include "QuarantineReasons.h"

#include "OpenReasons.h"
#include "QuarantinePaths.h"
#include "StoreRefusal.h"
#include "platform/AsciiText.h"
#include "platform/ConfinedFolder.h"
#include "platform/FileIdentity.h"
#include "platform/FileOwner.h"
#include "platform/FileStatus.h"
#include "platform/InputFile.h"
#include "quarvel/Quarvel.h"
#include "util/StoreNames.h"

#include <boost/system/system_error.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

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
           ") cannot be read; nothing in that quarantine changes until it is repaired: quarvel repair " +
           path.substr(0, 1);
}

// The other user's link that the walk to the path (its last part included) does not follow.
std::optional<std::string> refusedLinkTo(const std::string& path) {
    std::string refused;
    if (!platform::ConfinedFolder::openEntry(platform::NativePath::of(platform::DriveText(path)), true,
                                             &refused) &&
        !refused.empty()) {
        return refused;
    }
    return platform::refusedLinkOn(path);
}

// A store that is not the user's own, for the errors that refusing one gives.
std::optional<std::string> refusedStore(const std::string& path, int error) {
    // Other errors skip the look at the store. The test for an empty path guards path[0] below.
    if ((error != EACCES && error != ELOOP && error != ENOTDIR) || path.empty()) {
        return std::nullopt;
    }
    return storeRefusal(path[0]);
}

// The store of a path's drive that an isolate could not write into, and why.
std::string storeNotWritten(const std::string& path, int error) {
    const std::string store = storeInUse(path.at(0));
    return "not quarantined: the quarantine folder " + store + " (" + nativeOf(store) +
           ") cannot be written: " + openFailureReason(error);
}

// Why the file of a path cannot be read from its start to its end now, 0 when it can: asked
// again after an isolate failed, only to tell a source that cannot be read from a store that
// cannot be written, which the system reports by the same errors.
int sourceReadError(const std::string& path) {
    platform::InputFile file(nativeOf(path));
    if (!file.isOpen()) {
        return file.openError().code;
    }
    std::vector<char> chunk(1 << 20);
    for (;;) {
        const auto got = file.read(chunk.data(), chunk.size());
        if (!got) {
            return got.error().code;
        }
        if (*got == 0) {
            return 0;
        }
    }
}

// Whether the drive's index is what could not be read (a listing says so by EIO).
bool indexUnreadable(const std::string& path) {
    errno = 0;
    static_cast<void>(Quarvel::getIsolateFiles(path.substr(0, 1)));
    return errno == EIO;
}

// The first part of a path's folder that is there but no folder, as a native path.
std::optional<std::string> fileInTheWay(const std::string& path) {
    std::filesystem::path reached;
    const std::filesystem::path folder = std::filesystem::path(nativeOf(path)).parent_path();
    for (const auto& part : folder) {
        reached /= part;
        const auto kind = platform::pathKind(reached.string());
        if (kind && (*kind == platform::PathKind::regularFile || *kind == platform::PathKind::other)) {
            return reached.string();
        }
    }
    return std::nullopt;
}

// Whether the folder of a path lets only a file's owner remove or replace it (the sticky bit).
bool inStickyFolder(const std::string& path) {
    const std::string folder = std::filesystem::path(nativeOf(path)).parent_path().string();
    const auto standing = platform::standingEntry(platform::resolvedPath(folder).value_or(folder));
    return standing && standing->sticky;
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
    case EBADMSG:
        return indexProblem(path);
    case EIO:
        if (const int read = sourceReadError(path); read != 0) {
            return "cannot be read: " + openFailureReason(read);
        }
        return indexUnreadable(path) ? indexProblem(path) : storeNotWritten(path, error);
    case EROFS:
    case ENOSPC:
    case EFBIG:
        return storeNotWritten(path, error);
    case ENAMETOOLONG:
        return "path too long";
    case 0:
        return "not quarantined";
    default:
        if (const auto store = refusedStore(path, error)) {
            return "not quarantined: " + *store;
        }
        if (error == EACCES) {
            // The file's side or the store's: whichever cannot be opened now.
            const int read = sourceReadError(path);
            return read == EACCES ? "cannot be read: " + openFailureReason(read)
                                  : storeNotWritten(path, error);
        }
        if (error == ELOOP) {
            if (const auto link = refusedLinkTo(path)) {
                return "not quarantined: the link " + *link +
                       " on the way belongs to another user and is not followed";
            }
        }
        return "not quarantined: " + systemText(error);
    }
}

std::string restoreFailure(const std::string& path, int error, const std::string& shown) {
    if (const auto store = refusedStore(path, error)) {
        return "not restored: " + *store;
    }
    switch (error) {
    case ENOENT:
        return "nothing is quarantined under " + shown +
               " (paths are written as when quarantined; see quarvel list)" + unquotedPathHint(shown);
    case EISDIR:
        return "a folder stands at " + shown + "; the quarantined copy is kept";
    case EPERM:
        if (inStickyFolder(path)) {
            return "the file at " + shown +
                   " belongs to another user, and its folder lets only a file's owner replace it (sticky); "
                   "the "
                   "quarantined copy is kept";
        }
        if (const std::string folder = std::filesystem::path(nativeOf(path)).parent_path().string();
            util::isInsideStore(platform::resolvedPath(folder).value_or(folder) + "/x")) {
            return "its folder is inside a quarantine folder; the quarantined copy is kept";
        }
        return "not restored: " + systemText(error) + "; the quarantined copy is kept";
    case ENAMETOOLONG:
        return "path too long; the quarantined copy is kept";
    case ENOTDIR:
        if (const auto file = fileInTheWay(path)) {
            return "cannot restore: " + *file + " is a file, not a folder; the quarantined copy is kept";
        }
        return "cannot restore: a part of its folder is a file, not a folder; the quarantined copy is kept";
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

std::string folderNotCreated(const std::string& path, const std::exception& error) {
    if (path.find('\\') == std::string::npos) {
        return "cannot restore: " + path +
               " has no '\\' before its name, so it names no folder to put it in; the quarantined copy is "
               "kept";
    }
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    const auto* boostSystem = dynamic_cast<const boost::system::system_error*>(&error);
    const int code = system != nullptr        ? system->code().value()
                     : boostSystem != nullptr ? boostSystem->code().value()
                                              : 0;
    const std::string folder = std::filesystem::path(nativeOf(path)).parent_path().string();
    return "cannot create its folder " + folder + (code != 0 ? ": " + openFailureReason(code) : "") +
           "; the quarantined copy is kept";
}

// The file is back in place by now, so the sentence opens with "restored". The error must not be
// 0, for which there are no words here, unlike in sourceNotDeleted.
std::string recordNotRemoved(int error) {
    return "restored; the quarantine record could not be removed: " + systemText(error);
}

std::string sourceNotDeleted(int error) {
    // EBUSY and ELOOP describe the source after a finished copy, so ELOOP does not mean a refused
    // link as it does in isolateFailure.
    if (error == EBUSY) {
        return "another file stands at the path now";
    }
    if (error == ELOOP) {
        return "it is a link; the file it leads to was copied, and both stay";
    }
    return error != 0 ? systemText(error) : "it is still there";
}

std::string halfMoveProblem(int error) {
    // With error 0 the middle part reads "it is still there", which covers a source found in place
    // although no error was given.
    return "copied to quarantine, but the source could not be deleted: " + sourceNotDeleted(error) +
           "; both are kept";
}

} // namespace quarvel::cli
