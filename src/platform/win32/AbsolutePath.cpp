#include "platform/AbsolutePath.h"

#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <windows.h>

namespace quarvel::platform {

Result<std::string> absolutePath(std::string_view nativePath) {
    if (nativePath.empty()) {
        return failure(ENOENT, "absolutePath", nativePath);
    }
    const std::string path(nativePath);
    // The system's own rules: the drive's current folder for "C:x", "." and ".." as text, a
    // trailing separator kept. Asked twice when the first buffer is short.
    std::string absolute(MAX_PATH, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(absolute.size()), absolute.data(), nullptr);
        if (length == 0) {
            return win32::systemFailure("GetFullPathNameA", nativePath);
        }
        if (length < absolute.size()) {
            absolute.resize(length);
            return absolute;
        }
        absolute.assign(length, '\0');
    }
    return failure(ENAMETOOLONG, "GetFullPathNameA", nativePath);
}

} // namespace quarvel::platform
