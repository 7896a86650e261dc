#include "platform/FileStatus.h"

#include "platform/Drives.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace quarvel::platform {

bool isFolder(std::string_view path) {
    const auto native = toNativePath(path);
    struct stat status {};
    return native && !native->empty() && ::stat(native->c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool pathExists(std::string_view path) {
    const auto native = toNativePath(path);
    struct stat status {};
    return native && !native->empty() && ::lstat(native->c_str(), &status) == 0;
}

Result<std::int64_t> modificationTime(std::string_view path) {
    if (path.empty()) {
        return failure(ENOENT, "stat", path);
    }
    // Only a root may end in a separator.
    const bool root = path.size() == 1 || (path.size() == 3 && isDriveForm(path));
    if ((path.back() == '/' || path.back() == '\\') && !root) {
        return failure(ENOENT, "stat", path);
    }
    const auto native = NativePath::of(path);
    if (!native || native->empty()) {
        return failure(native ? ENOENT : native.error(), "stat", path);
    }
    struct stat status {};
    if (::stat(native->c_str(), &status) != 0) {
        return errnoFailure("stat", path);
    }
    return static_cast<std::int64_t>(status.st_mtim.tv_sec);
}

Result<PathKind> pathKind(std::string_view path) {
    return pathKind(NativePath::of(path));
}

Result<PathKind> pathKind(const NativePath& native) {
    if (!native) {
        return PathKind::missing;
    }
    struct stat status {};
    if (::stat(native->c_str(), &status) != 0) {
        if (isNotFound(errno)) {
            return PathKind::missing;
        }
        return errnoFailure("stat", *native);
    }
    if (S_ISDIR(status.st_mode)) {
        return PathKind::folder;
    }
    return S_ISREG(status.st_mode) ? PathKind::regularFile : PathKind::other;
}

Result<std::int64_t> fileSize(std::string_view path) {
    const auto native = NativePath::of(path);
    if (!native) {
        return failure(native.error(), "stat", path);
    }
    struct stat status {};
    if (::stat(native->c_str(), &status) != 0) {
        return errnoFailure("stat", path);
    }
    return static_cast<std::int64_t>(status.st_size);
}

} // namespace quarvel::platform
