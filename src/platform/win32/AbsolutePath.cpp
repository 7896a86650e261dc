#include "platform/AbsolutePath.h"

#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <windows.h>

namespace quarvel::platform {

Result<std::string> absolutePath(std::string_view nativePath) {
    if (nativePath.empty()) {
        return failure(ENOENT, "absolutePath", nativePath);
    }
    const auto path = win32::wideText(nativePath);
    if (!path) {
        return path.error();
    }
    // The system's own rules: the drive's current folder for "C:x", "." and ".." as text, a
    // trailing separator kept. Asked twice when the first buffer is short; the wide call takes
    // paths past MAX_PATH.
    std::wstring absolute(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            ::GetFullPathNameW(path->c_str(), static_cast<DWORD>(absolute.size()), absolute.data(), nullptr);
        if (length == 0) {
            return win32::systemFailure("GetFullPathNameW", nativePath);
        }
        if (length < absolute.size()) {
            absolute.resize(length);
            return win32::narrowText(absolute);
        }
        absolute.assign(length, L'\0');
    }
    return failure(ENAMETOOLONG, "GetFullPathNameW", nativePath);
}

} // namespace quarvel::platform
