#include "platform/FileIdentity.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/win32/FolderPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace quarvel::platform {
namespace {

std::optional<FileIdentity> identityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        return win32::failWithSystemError(std::optional<FileIdentity>());
    }
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

} // namespace

std::optional<FileIdentity> fileIdentity(const std::string& nativePath) {
    const win32::Handle file(win32::openForQuery(nativePath.c_str()));
    if (!file.valid()) {
        return win32::failWithSystemError(std::optional<FileIdentity>());
    }
    return identityOf(file.get());
}

std::optional<std::string> win32::resolvedNativePath(const std::string& path) {
    if (path.empty()) {
        setLastError(ENOENT);
        return std::nullopt;
    }
    const win32::Handle file(win32::openForQuery(path.c_str()));
    if (!file.valid()) {
        return win32::failWithSystemError(std::optional<std::string>());
    }
    std::string resolved(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleA(
            file.get(), resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            return win32::failWithSystemError(std::optional<std::string>());
        }
        if (length < resolved.size()) {
            resolved.resize(length);
            break;
        }
        resolved.resize(length + 1);
    }
    // \\?\C:\dir -> C:\dir; a network name keeps its long form.
    constexpr std::string_view kLocal = "\\\\?\\";
    if (resolved.starts_with(kLocal) && resolved.size() >= kLocal.size() + 2 &&
        resolved[kLocal.size() + 1] == ':') {
        resolved.erase(0, kLocal.size());
    }
    return resolved;
}

std::optional<std::string> resolvedPath(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        return fail(native.error().code, std::nullopt);
    }
    return win32::resolvedNativePath(*native);
}

namespace {

// A native path, or an entry of a folder opened already by the path the system gave the folder.
bool removeIfSame(const std::string& path, const FileIdentity& expected) {
    if (path.empty()) {
        setLastError(ENOENT);
        return false;
    }
    // Opened with the right to delete, the file that is checked is the one removed.
    const win32::Handle file(::CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
        return win32::failWithSystemError(false);
    }
    const auto identity = identityOf(file.get());
    if (!identity) {
        return false;
    }
    if (*identity != expected) {
        setLastError(EBUSY);
        return false;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition) !=
               0 ||
           win32::failWithSystemError(false);
}

} // namespace

bool removeFileIfSame(std::string_view path, const FileIdentity& expected) {
    const auto native = toNativePath(path);
    return native ? removeIfSame(*native, expected) : fail(native.error().code);
}

bool removeFileIfSame(const ConfinedFolder& folder, std::string_view name, const FileIdentity& expected) {
    if (!win32::isEntryName(name)) {
        setLastError(ENOENT);
        return false;
    }
    // The path form opens the entry itself (a link is not followed) and checks the handle it removes.
    return removeIfSame(win32::inFolder(folder, name), expected);
}

} // namespace quarvel::platform
