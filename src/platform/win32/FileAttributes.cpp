#include "platform/FileAttributes.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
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
bool setNativeAttributes(const std::string& native, std::uint32_t attributes) {
    if (native.empty()) {
        setLastError(ENOENT);
        return false;
    }
    // A folder keeps its directory bit; a file without any other attribute is "normal".
    DWORD value = attributes & kSettable;
    if (value == 0) {
        value = FILE_ATTRIBUTE_NORMAL;
    }
    return ::SetFileAttributesA(native.c_str(), value) != 0 || win32::failWithSystemError(false);
}

} // namespace

bool setFileAttributes(std::string_view path, std::uint32_t attributes) {
    const auto native = toNativePath(path);
    return native ? setNativeAttributes(*native, attributes) : fail(native.error().code);
}

std::optional<std::uint32_t> fileAttributes(std::string_view path) {
    const auto native = win32::systemPath(path);
    if (!native) {
        return fail(native.error().code, std::nullopt);
    }
    const DWORD value = ::GetFileAttributesA(native->c_str());
    if (value == INVALID_FILE_ATTRIBUTES) {
        return win32::failWithSystemError(std::optional<std::uint32_t>());
    }
    // A folder reports its directory bit, as the generic callers expect of a folder.
    return static_cast<std::uint32_t>(value & (kSettable | FILE_ATTRIBUTE_DIRECTORY));
}

bool setFileAttributes(const ConfinedFolder& folder, std::uint32_t attributes) {
    return setNativeAttributes(folder.resolvedPath(), attributes);
}

} // namespace quarvel::platform
