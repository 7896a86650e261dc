#include "platform/FolderFiles.h"

#include "platform/Drives.h"
#include "platform/win32/FolderPath.h"
#include "platform/win32/FolderSearch.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace quarvel::platform {
namespace {

// A link (a reparse point) counts as regular only when links are followed.
Result<void> listFiles(std::string_view folder, bool followLinks, std::vector<FolderFile>& files) {
    if (folder.empty()) {
        return failure(ENOENT, "FindFirstFileA", folder);
    }
    std::string spec(folder);
    if (spec.back() != '\\' && spec.back() != '/') {
        spec.push_back('\\');
    }
    spec.push_back('*');
    // One search gives every entry with its size and times: no query per entry.
    return win32::forEachFound(spec, [&](const WIN32_FIND_DATAA& found) {
        const std::string_view name = found.cFileName;
        if (name == "." || name == "..") {
            return;
        }
        FolderFile file{std::string(name)};
        const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (link && !followLinks) {
            // neither regular nor a folder: what it points to is not looked at
        } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            file.folder = true;
        } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0) {
            file.regular = true;
            file.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) |
                                                  found.nFileSizeLow);
            file.creationFileTime = win32::ticksOf(found.ftCreationTime);
        }
        files.push_back(std::move(file));
    });
}

} // namespace

Result<void> listFolderFiles(std::string_view folder, std::vector<FolderFile>& files) {
    auto native = toNativePath(folder);
    if (!native) {
        return std::move(native).error();
    }
    return listFiles(*native, true, files);
}

Result<void> listFolderFiles(const ConfinedFolder& folder, std::vector<FolderFile>& files) {
    return listFiles(folder.resolvedPath(), false, files);
}

Result<void> removeFolderFile(const ConfinedFolder& folder, std::string_view name) {
    if (!win32::isEntryName(name)) {
        return failure(name.empty() ? ENOENT : EISDIR, "DeleteFileA", name);
    }
    const std::string path = win32::inFolder(folder, name);
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::systemFailure("GetFileAttributesA", path);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return failure(EISDIR, "DeleteFileA", path);
    }
    // DeleteFileA removes a link itself; a link to a folder is removed as the folder entry it is.
    const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ::RemoveDirectoryA(path.c_str()) != 0
                                                                      : ::DeleteFileA(path.c_str()) != 0;
    if (!removed) {
        return win32::systemFailure("DeleteFileA", path);
    }
    return {};
}

Result<void> renameFolderFile(const ConfinedFolder& folder, std::string_view from, std::string_view to) {
    if (!win32::isEntryName(from) || !win32::isEntryName(to)) {
        return failure(EINVAL, "MoveFileExA", from);
    }
    // Without MOVEFILE_REPLACE_EXISTING an entry standing at the new name stays.
    const std::string source = win32::inFolder(folder, from);
    const std::string target = win32::inFolder(folder, to);
    if (::MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
        return win32::systemFailure("MoveFileExA", source);
    }
    return {};
}

Result<void> removeEmptyFolder(const ConfinedFolder& folder, std::string_view name) {
    if (!win32::isEntryName(name)) {
        return failure(EINVAL, "RemoveDirectoryA", name);
    }
    const std::string path = win32::inFolder(folder, name);
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::systemFailure("GetFileAttributesA", path);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return failure(ELOOP, "RemoveDirectoryA", path);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return failure(ENOTDIR, "RemoveDirectoryA", path);
    }
    // A store is marked read-only, which RemoveDirectoryA refuses.
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_DIRECTORY);
    if (::RemoveDirectoryA(path.c_str())) {
        return {};
    }
    auto error = win32::systemFailure("RemoveDirectoryA", path);
    ::SetFileAttributesA(path.c_str(), attributes);
    return error;
}

} // namespace quarvel::platform
