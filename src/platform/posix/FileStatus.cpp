/*
 * Answers what a path leads to, following symbolic links through stat: its modification time in
 * whole seconds, its kind or its size. Each query translates the path to its native form first. A
 * failed translation gives nullopt for time and size, but counts as missing for the kind.
 */
#include "platform/FileStatus.h"

#include "platform/Drives.h"
#include "platform/LastError.h"

#include <cerrno>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace quarvel::platform {

std::optional<std::int64_t> modificationTime(std::string_view path) {
    if (path.empty()) {
        return fail(ENOENT, std::nullopt);
    }
    // Only a root may end in a separator.
    const bool root = path.size() == 1 || (path.size() == 3 && isDriveForm(path));
    // A trailing separator is refused even where the folder exists: "dir/" fails with ENOENT,
    // while "/" passes by its length of 1.
    if ((path.back() == '/' || path.back() == '\\') && !root) {
        return fail(ENOENT, std::nullopt);
    }
    const std::optional<std::string> native = toNativePath(path);
    if (!native) {
        return std::nullopt;
    }
    if (native->empty()) {
        return fail(ENOENT, std::nullopt);
    }
    struct stat status {};
    if (::stat(native->c_str(), &status) != 0) {
        return fail(errno, std::nullopt);
    }
    return static_cast<std::int64_t>(status.st_mtim.tv_sec);
}

std::optional<PathKind> pathKind(std::string_view path) {
    return pathKind(NativePath::of(path));
}

std::optional<PathKind> pathKind(const NativePath& native) {
    if (!native) {
        return PathKind::missing;
    }
    struct stat status {};
    if (::stat(native->c_str(), &status) != 0) {
        // Absence is an answer here, not a failure; other codes are reported and give nullopt, so
        // callers can tell "not there" from "cannot tell".
        if (isNotFound(errno)) {
            return PathKind::missing;
        }
        return fail(errno, std::nullopt);
    }
    if (S_ISDIR(status.st_mode)) {
        return PathKind::folder;
    }
    return S_ISREG(status.st_mode) ? PathKind::regularFile : PathKind::other;
}

// The type is not checked: a folder yields whatever size its file system reports.
std::optional<std::int64_t> fileSize(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        return std::nullopt;
    }
    struct stat status {};
    if (::stat(native->c_str(), &status) != 0) {
        return fail(errno, std::nullopt);
    }
    return static_cast<std::int64_t>(status.st_size);
}

} // namespace quarvel::platform
