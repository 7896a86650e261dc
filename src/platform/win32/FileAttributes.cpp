#include "platform/FileAttributes.h"

#include "platform/Drives.h"
#include "platform/win32/PathCalls.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace quarvel::platform {
namespace {

// The attributes set and read here; the system keeps others (directory, reparse point, ...) itself.
constexpr DWORD kSettable =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// A native path, or the path the system gave a folder opened already (which may be a long form).
Result<void> setNativeAttributes(const std::string& native, std::uint32_t attributes) {
    if (native.empty()) {
        return failure(ENOENT, "SetFileAttributesW", native);
    }
    // A folder keeps its directory bit; a file without any other attribute is "normal".
    DWORD value = attributes & kSettable;
    if (value == 0) {
        value = FILE_ATTRIBUTE_NORMAL;
    }
    if (win32::setFileAttributes(native, value) == 0) {
        return win32::systemFailure("SetFileAttributesW", native);
    }
    return {};
}

} // namespace

Result<void> setFileAttributes(std::string_view path, std::uint32_t attributes) {
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    return setNativeAttributes(*native, attributes);
}

Result<std::uint32_t> fileAttributes(std::string_view path) {
    auto native = win32::systemPath(path);
    if (!native) {
        return std::move(native).error();
    }
    const DWORD value = win32::getFileAttributes(*native);
    if (value == INVALID_FILE_ATTRIBUTES) {
        return win32::systemFailure("GetFileAttributesW", path);
    }
    // A folder reports its directory bit, as the generic callers expect of a folder.
    return static_cast<std::uint32_t>(value & (kSettable | FILE_ATTRIBUTE_DIRECTORY));
}

Result<void> setFileAttributes(const ConfinedFolder& folder, std::uint32_t attributes) {
    return setNativeAttributes(folder.resolvedPath(), attributes);
}

} // namespace quarvel::platform
