// The text this system's file calls take for a path text: what toNativePath gives (EINVAL or
// ENOENT for a text holding NUL, a network name or a device's name), and ENOENT for an empty text,
// which names no file.
#pragma once

#include "platform/Drives.h"
#include "platform/Result.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <windows.h>

namespace quarvel::platform::win32 {

inline Result<std::string> systemPath(std::string_view text) {
    auto native = toNativePath(text);
    if (native && native->empty()) {
        return failure(ENOENT, "toNativePath", text);
    }
    return native;
}

// The form of a native path that the wide calls take, also past MAX_PATH (where the narrow calls
// stop): the text in the ANSI code page's characters, and a full path on a drive (C:\...) that
// does not fit given the long form (\\?\C:\...), in which the system reads it as it stands. So
// it is only given to paths that are whole already, as the system named a folder opened
// (resolvedPath) joined with an entry name. Bytes are converted as the narrow calls convert them.
inline Result<std::wstring> widePath(std::string_view path) {
    std::string whole(path);
    const bool drivePath = whole.size() >= 3 && whole[1] == ':' && (whole[2] == '\\' || whole[2] == '/');
    if (drivePath && whole.size() >= MAX_PATH) {
        for (char& c : whole) {
            c = c == '/' ? '\\' : c;
        }
        whole.insert(0, "\\\\?\\");
    }
    if (whole.empty()) {
        return std::wstring();
    }
    const int size =
        ::MultiByteToWideChar(CP_ACP, 0, whole.data(), static_cast<int>(whole.size()), nullptr, 0);
    if (size <= 0) {
        return failure(EINVAL, "MultiByteToWideChar", path);
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, whole.data(), static_cast<int>(whole.size()), wide.data(), size);
    return wide;
}

} // namespace quarvel::platform::win32
