// Directories through the system's own calls; wildcard search is FindFirstFileA's.
#include "platform/Directory.h"

#include "platform/Drives.h"
#include "platform/NativePath.h"
#include "platform/win32/FolderSearch.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace quarvel::platform {
namespace {

// A path that systemPath turns down gives the same value as a missing entry, so callers test for
// one failure only.
DWORD attributesOf(std::string_view path) {
    const auto native = win32::systemPath(path);
    return !native ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(native->c_str());
}

} // namespace

bool isDirectory(std::string_view path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Folders count as well as files. Any failed query reads as absent, even when the cause is denied
// access.
bool pathExists(std::string_view path) {
    return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

Result<void> createDirectory(std::string_view path) {
    const auto native = NativePath::of(path);
    if (!native || native->empty()) {
        return failure(native ? ENOENT : native.error(), "CreateDirectoryA", path);
    }
    if (::CreateDirectoryA(native->c_str(), nullptr) == 0) {
        return win32::systemFailure("CreateDirectoryA", path);
    }
    return {};
}

Result<void> removeFile(std::string_view path) {
    const auto native = NativePath::of(path);
    if (!native || native->empty()) {
        return failure(native ? ENOENT : native.error(), "DeleteFileA", path);
    }
    if (isDirectory(*native)) {
        return failure(EISDIR, "DeleteFileA", path);
    }
    if (::DeleteFileA(native->c_str()) == 0) {
        return win32::systemFailure("DeleteFileA", path);
    }
    return {};
}

Result<void> findEntries(std::string_view spec, std::vector<DirectoryEntry>& entries) {
    const auto native = NativePath::of(spec);
    if (!native) {
        return failure(native.error(), "FindFirstFileA", spec);
    }
    // "." and ".." come as the search gives them: a folder's own entries, so "*" finds something
    // in an empty folder. ENOENT when nothing matched.
    return win32::forEachFound(*native, [&](const WIN32_FIND_DATAA& found) {
        entries.push_back({found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    });
}

} // namespace quarvel::platform
