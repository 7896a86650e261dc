// The text this system's file calls take for a path text: what toNativePath gives (EINVAL or
// ENOENT for a text holding NUL, a network name or a device's name), and ENOENT for an empty text,
// which names no file.
#pragma once

#include "platform/Drives.h"
#include "platform/Result.h"

#include <cerrno>
#include <string>
#include <string_view>

namespace quarvel::platform::win32 {

inline Result<std::string> systemPath(std::string_view text) {
    auto native = toNativePath(text);
    if (native && native->empty()) {
        return failure(ENOENT, "toNativePath", text);
    }
    return native;
}

} // namespace quarvel::platform::win32
