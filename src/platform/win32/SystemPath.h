// The text this system's file calls take for a path text: what toNativePath gives (nothing, with
// EINVAL or ENOENT, for a text holding NUL or a network name), and nothing with ENOENT for an
// empty text, which names no file.
#pragma once

#include "platform/Drives.h"
#include "platform/LastError.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform::win32 {

inline std::optional<std::string> systemPath(std::string_view text) {
    auto native = toNativePath(text);
    if (native && native->empty()) {
        setLastError(ENOENT);
        return std::nullopt;
    }
    return native;
}

} // namespace quarvel::platform::win32
