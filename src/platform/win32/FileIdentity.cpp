#include "platform/FileIdentity.h"

#include "platform/Drives.h"
#include "platform/win32/FolderPath.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <io.h>
#include <string>
#include <windows.h>

namespace quarvel::platform {
namespace {

Result<FileIdentity> identityOf(HANDLE handle, std::string_view path) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        return win32::systemFailure("GetFileInformationByHandle", path);
    }
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

} // namespace

Result<FileIdentity> fileIdentity(const std::string& nativePath) {
    const win32::Handle file(win32::openForQuery(nativePath.c_str()));
    if (!file.valid()) {
        return win32::systemFailure("CreateFileA", nativePath);
    }
    return identityOf(file.get(), nativePath);
}

namespace {

// The path the system names an open file or folder by now, in its long form.
Result<std::string> finalPathOf(HANDLE handle, std::string_view path) {
    std::string resolved(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleA(
            handle, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            return win32::systemFailure("GetFinalPathNameByHandleA", path);
        }
        if (length < resolved.size()) {
            resolved.resize(length);
            return resolved;
        }
        resolved.resize(length + 1);
    }
}

} // namespace

Result<void> win32::checkEntryOf(HANDLE, const ConfinedFolder& folder, std::string_view path) {
    // The folder the held one's path names now must be the held one: the entry was opened by that
    // path. (Its final path would not tell: Wine keeps a handle's name as it was opened.)
    const auto wide = win32::widePath(folder.resolvedPath());
    if (!wide) {
        return wide.error();
    }
    const win32::Handle now(::CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!now.valid()) {
        return failure(ENOENT, "CreateFileW", path); // the folder is not at its path now
    }
    auto atPath = identityOf(now.get(), path);
    if (!atPath) {
        return std::move(atPath).error();
    }
    auto held = identityOf(reinterpret_cast<HANDLE>(::_get_osfhandle(folder.descriptor())), path);
    if (!held) {
        return std::move(held).error();
    }
    if (*atPath != *held) {
        return failure(ENOENT, "GetFileInformationByHandle", path); // another folder at its path
    }
    return {};
}

Result<std::string> win32::resolvedNativePath(const std::string& path) {
    if (path.empty()) {
        return failure(ENOENT, "CreateFileA", path);
    }
    const win32::Handle file(win32::openForQuery(path.c_str()));
    if (!file.valid()) {
        return win32::systemFailure("CreateFileA", path);
    }
    auto final = finalPathOf(file.get(), path);
    if (!final) {
        return std::move(final).error();
    }
    std::string resolved = std::move(*final);
    // \\?\C:\dir -> C:\dir; a network name keeps its long form.
    constexpr std::string_view kLocal = "\\\\?\\";
    if (resolved.starts_with(kLocal) && resolved.size() >= kLocal.size() + 2 &&
        resolved[kLocal.size() + 1] == ':') {
        resolved.erase(0, kLocal.size());
    }
    return resolved;
}

Result<std::string> resolvedPath(std::string_view path) {
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    return win32::resolvedNativePath(*native);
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
        return failure(ENOENT, "CreateFileA", path);
    }
    // Opened with the right to delete, the file that is checked is the one removed.
    const win32::Handle file(::CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
        return win32::systemFailure("CreateFileA", path);
    }
    auto identity = identityOf(file.get(), path);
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
        return failure(ENOENT, "CreateFileA", name);
    }
    // The path form opens the entry itself (a link is not followed) and checks the handle it removes.
    return removeIfSame(win32::inFolder(folder, name), expected);
}

} // namespace quarvel::platform
