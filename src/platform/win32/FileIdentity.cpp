#include "platform/FileIdentity.h"

#include "platform/AbsolutePath.h"
#include "platform/Drives.h"
#include "platform/win32/FolderPath.h"
#include "platform/win32/HandleIdentity.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <io.h>
#include <string>
#include <windows.h>

namespace quarvel::platform {
Result<FileIdentity> win32::identityOf(HANDLE handle, std::string_view path) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        return win32::systemFailure("GetFileInformationByHandle", path);
    }
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

Result<FileIdentity> fileIdentity(const NativePath& path) {
    if (!path) {
        return failure(path.error(), "CreateFileW");
    }
    const win32::Handle file(win32::openForQuery(*path));
    if (!file.valid()) {
        return win32::systemFailure("CreateFileW", *path);
    }
    return win32::identityOf(file.get(), *path);
}

namespace {

// The path the system names an open file or folder by now, in its long form (\\?\C:\...).
Result<std::string> finalPathOf(HANDLE handle, std::string_view path) {
    std::wstring resolved(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            handle, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            if (::GetLastError() == ERROR_MORE_DATA) {
                return failure(EOVERFLOW, "GetFinalPathNameByHandleW", path);
            }
            return win32::systemFailure("GetFinalPathNameByHandleW", path);
        }
        if (length < resolved.size()) {
            resolved.resize(length);
            return win32::narrowText(resolved);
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
    auto atPath = win32::identityOf(now.get(), path);
    if (!atPath) {
        return std::move(atPath).error();
    }
    auto held = win32::identityOf(reinterpret_cast<HANDLE>(::_get_osfhandle(folder.descriptor())), path);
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
        return failure(ENOENT, "CreateFileW", path);
    }
    const win32::Handle file(win32::openForQuery(path));
    if (!file.valid()) {
        return win32::systemFailure("CreateFileW", path);
    }
    auto final = finalPathOf(file.get(), path);
    if (!final && final.error().code == EOVERFLOW) {
        // Wine reads a handle's name into a buffer of MAX_PATH and fails past it (Windows asks for
        // a larger buffer); the name it gives is the one the handle was opened by, made full.
        final = absolutePath(path);
    }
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

} // namespace quarvel::platform
