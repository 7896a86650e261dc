#include "platform/FileStatus.h"

#include "platform/Drives.h"
#include "platform/FileTimes.h"
#include "platform/win32/PathCalls.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace quarvel::platform {
namespace {

DWORD attributesOf(std::string_view path) {
    const auto native = win32::systemPath(path);
    return !native ? INVALID_FILE_ATTRIBUTES : win32::getFileAttributes(*native);
}

} // namespace

bool isFolder(std::string_view path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool pathExists(std::string_view path) {
    return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

Result<std::int64_t> modificationTime(std::string_view path) {
    if (path.empty()) {
        return failure(ENOENT, "GetFileAttributesExW", path);
    }
    // Only a root may end in a separator.
    const bool root = path.size() == 1 || (path.size() == 3 && isDriveForm(path));
    if ((path.back() == '/' || path.back() == '\\') && !root) {
        return failure(ENOENT, "GetFileAttributesExW", path);
    }
    const auto native = NativePath::of(path);
    if (!native) {
        return failure(native.error(), "GetFileAttributesExW", path);
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!win32::getFileAttributesEx(*native, data)) {
        return win32::systemFailure("GetFileAttributesExW", path);
    }
    // Whole seconds, toward minus infinity.
    const std::int64_t ticks = win32::ticksOf(data.ftLastWriteTime) - kFileTimeUnixEpoch;
    return ticks >= 0 ? ticks / 10'000'000 : -((-ticks + 9'999'999) / 10'000'000);
}

Result<PathKind> pathKind(std::string_view path) {
    return pathKind(NativePath::of(path));
}

Result<PathKind> pathKind(const NativePath& path) {
    if (!path || path->empty()) {
        return PathKind::missing;
    }
    const DWORD attributes = win32::getFileAttributes(*path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        auto error = win32::systemFailure("GetFileAttributesW", *path);
        if (error.notFound()) {
            return PathKind::missing;
        }
        return error;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return PathKind::folder;
    }
    return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? PathKind::other : PathKind::regularFile;
}

Result<std::int64_t> fileSize(std::string_view path) {
    const auto native = NativePath::of(path);
    if (!native || native->empty()) {
        return failure(native ? ENOENT : native.error(), "GetFileAttributesExW", path);
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!win32::getFileAttributesEx(*native, data)) {
        return win32::systemFailure("GetFileAttributesExW", path);
    }
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                     data.nFileSizeLow);
}

} // namespace quarvel::platform
