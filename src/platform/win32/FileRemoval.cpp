// Removal through DeleteFileW, RemoveDirectoryW and a handle's delete disposition.
#include "platform/FileRemoval.h"

#include "platform/Drives.h"
#include "platform/FileStatus.h"
#include "platform/NativePath.h"
#include "platform/win32/FolderPath.h"
#include "platform/win32/FolderSearch.h"
#include "platform/win32/HandleIdentity.h"
#include "platform/win32/PathCalls.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

namespace quarvel::platform {

Result<void> removeFile(std::string_view path) {
    const auto native = NativePath::of(path);
    if (!native || native->empty()) {
        return failure(native ? ENOENT : native.error(), "DeleteFileW", path);
    }
    if (isFolder(*native)) {
        return failure(EISDIR, "DeleteFileW", path);
    }
    if (win32::deleteFile(*native) == 0) {
        return win32::systemFailure("DeleteFileW", path);
    }
    return {};
}

Result<void> removeFolderFile(const ConfinedFolder& folder, std::string_view name) {
    if (!win32::isEntryName(name)) {
        return failure(name.empty() ? ENOENT : EISDIR, "DeleteFileW", name);
    }
    const std::string path = win32::inFolder(folder, name);
    const DWORD attributes = win32::getFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::systemFailure("GetFileAttributesW", path);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return failure(EISDIR, "DeleteFileW", path);
    }
    // DeleteFileW removes a link itself; a link to a folder is removed as the folder entry it is.
    const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? win32::removeDirectory(path) != 0
                                                                      : win32::deleteFile(path) != 0;
    if (!removed) {
        return win32::systemFailure("DeleteFileW", path);
    }
    return {};
}

Result<void> removeEmptyFolder(const ConfinedFolder& folder, std::string_view name) {
    if (!win32::isEntryName(name)) {
        return failure(EINVAL, "RemoveDirectoryW", name);
    }
    const std::string path = win32::inFolder(folder, name);
    const DWORD attributes = win32::getFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::systemFailure("GetFileAttributesW", path);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return failure(ELOOP, "RemoveDirectoryW", path);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return failure(ENOTDIR, "RemoveDirectoryW", path);
    }
    // A store is marked read-only, which RemoveDirectoryW refuses.
    win32::setFileAttributes(path, FILE_ATTRIBUTE_DIRECTORY);
    if (win32::removeDirectory(path)) {
        return {};
    }
    auto error = win32::systemFailure("RemoveDirectoryW", path);
    win32::setFileAttributes(path, attributes);
    return error;
}

namespace {

bool markForDeletion(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Sets the attributes alone (a time of 0 stays as it is; so would attributes of 0, hence NORMAL).
bool setAttributes(HANDLE file, DWORD attributes) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

// A native path, or an entry of a folder opened already by the path the system gave the folder.
Result<void> removeIfSame(const std::string& path, const FileIdentity& expected) {
    if (path.empty()) {
        return failure(ENOENT, "CreateFileW", path);
    }
    // Opened with the right to delete, the file that is checked is the one removed.
    const win32::Handle file(win32::createFile(path, DELETE | FILE_READ_ATTRIBUTES,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT));
    if (!file.valid()) {
        return win32::systemFailure("CreateFileW", path);
    }
    auto identity = win32::identityOf(file.get(), path);
    if (!identity) {
        return std::move(identity).error();
    }
    if (*identity != expected) {
        return failure(EBUSY, "SetFileInformationByHandle", path);
    }
    if (markForDeletion(file.get())) {
        return {};
    }
    const DWORD refused = ::GetLastError();
    FILE_BASIC_INFO basic{};
    if (refused != ERROR_ACCESS_DENIED ||
        !::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic) ||
        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0) {
        ::SetLastError(refused);
        return win32::systemFailure("SetFileInformationByHandle", path);
    }
    // A read-only file is not deleted as it is: the attribute of this very file is cleared through
    // its handle first, and set again when it stays all the same.
    const win32::Handle attributes(::ReOpenFile(file.get(), FILE_WRITE_ATTRIBUTES,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                FILE_FLAG_OPEN_REPARSE_POINT));
    if (!attributes.valid()) {
        return win32::systemFailure("ReOpenFile", path);
    }
    const DWORD readOnly = basic.FileAttributes;
    if (!setAttributes(attributes.get(), readOnly & ~FILE_ATTRIBUTE_READONLY)) {
        return win32::systemFailure("SetFileInformationByHandle", path);
    }
    if (markForDeletion(file.get())) {
        return {};
    }
    auto stays = win32::systemFailure("SetFileInformationByHandle", path);
    setAttributes(attributes.get(), readOnly);
    return stays;
}

} // namespace

Result<void> removeFileIfSame(std::string_view path, const FileIdentity& expected) {
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    return removeIfSame(*native, expected);
}

Result<void> removeFileIfSame(const ConfinedFolder& folder, std::string_view name,
                              const FileIdentity& expected) {
    if (!win32::isEntryName(name)) {
        return failure(ENOENT, "CreateFileW", name);
    }
    // The path form opens the entry itself (a link is not followed) and checks the handle it removes.
    return removeIfSame(win32::inFolder(folder, name), expected);
}

namespace {

// Removes one entry: a folder (an empty one, or a link to one) or a file.
Result<void> removeEntry(const std::string& path, DWORD attributes) {
    const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? win32::removeDirectory(path) != 0
                                                                      : win32::deleteFile(path) != 0;
    if (!removed && pathExists(path)) {
        return win32::systemFailure("remove_all", path);
    }
    return {};
}

// Empties a folder (a native path): links are removed as the entries they are, never followed.
Result<void> removeContents(const std::string& folder) {
    std::vector<std::pair<std::string, DWORD>>
        entries; // read to the end first: the folder changes as it empties
    auto found = win32::forEachFound(folder + "\\*", [&](const win32::FoundEntry& entry) {
        if (entry.name != "." && entry.name != "..") {
            entries.emplace_back(entry.name, entry.attributes);
        }
    });
    if (!found && !found.error().notFound()) {
        return found;
    }
    for (const auto& [name, attributes] : entries) {
        const std::string path = folder + '\\' + name;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            auto emptied = removeContents(path);
            if (!emptied) {
                return emptied;
            }
        }
        auto removed = removeEntry(path, attributes);
        if (!removed) {
            return removed;
        }
    }
    return {};
}

} // namespace

Result<void> removeTree(std::string_view path) {
    auto native = toNativePath(path);
    if (!native) {
        if (native.error().notFound()) {
            return {}; // what is named nowhere is not there to remove
        }
        return std::move(native).error();
    }
    if (native->empty()) {
        return failure(EINVAL, "remove_all", path);
    }
    const DWORD attributes = win32::getFileAttributes(*native);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        auto missing = win32::systemFailure("remove_all", path);
        return missing.notFound() ? Result<void>() : Result<void>(std::move(missing));
    }
    Result<void> removed;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        removed = removeContents(*native);
    }
    if (removed) {
        removed = removeEntry(*native, attributes);
    }
    if (!removed && pathExists(*native)) {
        return failure(removed.error().code, "remove_all", path);
    }
    return {};
}

} // namespace quarvel::platform
