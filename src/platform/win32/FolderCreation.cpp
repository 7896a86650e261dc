// Folders created with CreateDirectoryW, entries renamed with MoveFileExW.
#include "platform/FolderCreation.h"

#include "platform/Drives.h"
#include "platform/FileStatus.h"
#include "platform/NativePath.h"
#include "platform/win32/FolderPath.h"
#include "platform/win32/PathCalls.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace quarvel::platform {

Result<void> createFolder(std::string_view path) {
    const auto native = NativePath::of(path);
    if (!native || native->empty()) {
        return failure(native ? ENOENT : native.error(), "CreateDirectoryW", path);
    }
    if (win32::createDirectory(*native, nullptr) == 0) {
        return win32::systemFailure("CreateDirectoryW", path);
    }
    return {};
}

namespace {

// How much of a native path is its root: "C:\", or "\\server\share\" for a share.
std::size_t rootLength(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') {
        return path.size() > 2 ? 3 : 2;
    }
    if (path.starts_with("\\\\")) {
        std::size_t end = path.find_first_of("\\/", 2);
        end = end == std::string::npos ? end : path.find_first_of("\\/", end + 1);
        return end == std::string::npos ? path.size() : end + 1;
    }
    return path.starts_with('\\') || path.starts_with('/') ? 1 : 0;
}

} // namespace

Result<void> createFolders(std::string_view path) {
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    if (native->empty()) {
        return failure(EINVAL, "create_directories", path);
    }
    // Each folder from the top down, below the root: one that exists already is passed, a file in
    // the way of a folder below it is refused (ENOTDIR), as is one standing at the path (EEXIST).
    const std::size_t root = rootLength(*native);
    for (std::size_t end = native->find_first_of("\\/", root);; end = native->find_first_of("\\/", end + 1)) {
        const std::string folder = native->substr(0, end);
        const bool last = end == std::string::npos || end + 1 == native->size();
        if (folder.size() > root && !isFolder(folder)) {
            if (pathExists(folder)) {
                return failure(last ? EEXIST : ENOTDIR, "create_directories", path);
            }
            if (win32::createDirectory(folder, nullptr) == 0 && !isFolder(folder)) {
                return win32::systemFailure("create_directories", path);
            }
        }
        if (last) {
            break;
        }
    }
    if (!isFolder(*native)) {
        return failure(EEXIST, "create_directories", path);
    }
    return {};
}

Result<void> renameFolderFile(const ConfinedFolder& folder, std::string_view from, std::string_view to) {
    if (!win32::isEntryName(from) || !win32::isEntryName(to)) {
        return failure(EINVAL, "MoveFileExW", from);
    }
    // Without MOVEFILE_REPLACE_EXISTING an entry standing at the new name stays.
    const std::string source = win32::inFolder(folder, from);
    const std::string target = win32::inFolder(folder, to);
    if (win32::moveFileEx(source, target, MOVEFILE_WRITE_THROUGH) == 0) {
        return win32::systemFailure("MoveFileExW", source);
    }
    return {};
}

} // namespace quarvel::platform
